// Routing of one page call, independent of the windowing backend.
//
// A page sends (name, argsJson) to the host object of its window. Names without the "plugin:" prefix go
// to the application's CommandHandler; "plugin:<module>|<command>" names are the shell's own commands,
// checked against the calling window's permissions before they run. The calling window is the one whose
// host object received the call: the backend passes its label, never anything the page said.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace salvek::shell {

// Which edge or corner a resize drag starts from.
enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

// What the shell's own window commands need beyond the Window interface.
class ShellCommandHost {
 public:
  virtual ~ShellCommandHost() = default;
  virtual Status start_dragging(Window& window) = 0;
  virtual Status start_resize_dragging(Window& window, ResizeDirection direction) = 0;
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
};

// True when the window with this label may call the shell command key.
using PermissionCheck = std::function<bool(std::string_view window_label, std::string_view key)>;
// The error text for a refused shell command.
using RefusalText = std::function<std::string(std::string_view window_label, std::string_view key)>;

struct PageCallRouting {
  CommandHandler commands;
  PermissionCheck allowed;  // unset: every shell command is refused
  RefusalText refusal;      // unset: "<key> not allowed"
  // The events only the host sends: a page's emit of one of these exact names is refused.
  std::vector<std::string> host_only_events;
  // False when the calling document is not on the application's own origin: it gets no command at all,
  // neither a shell command nor one of the application's.
  bool local_page = true;
};

// Handles one call from the page of `window_label`. `reply` is called exactly once (for an application
// command, possibly later and from another thread).
void route_page_call(const AppPtr& app, const std::string& window_label, const std::string& name,
                     const std::string& args_json, const PageCallRouting& routing, ShellCommandHost& host,
                     const Responder& reply);

// Runs one shell command for the window (permission already granted), refusing an emit of one of
// `host_only_events`. Exposed for tests.
Result<Json> run_shell_command(App& app, Window& window, ShellCommandHost& host, std::string_view key, const Json& args,
                               const std::vector<std::string>& host_only_events);

// JSON forms the pages read.
Json to_json(PhysicalSize size);
Json to_json(PhysicalPosition position);
Json to_json(const Monitor& monitor);

}  // namespace salvek::shell
