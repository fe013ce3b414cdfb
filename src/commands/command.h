// What every subsystem's command table is made of, and the texts and helpers the commands share.
//
// A subsystem lists its commands in one table of `Command` rows. The dispatcher (frame/dispatcher.h)
// merges the tables, finds the row by exact name, reads the inputs through the row's reader, applies
// the main-window guard when the row asks for it, runs the body and sends the one reply.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace salvek::commands {

inline constexpr const char* kMainWindowOnlyText = "This command is restricted to the main window";

// Success only for the label "main", byte for byte.
shell::Status ensure_main_window(std::string_view window_label);

// The display text of a failed window operation, query or event emission.
inline std::string error_to_string(shell::Error error) { return std::move(error.text); }
template <class T>
std::string error_to_string(shell::Result<T>&& failed) {
  return failed.error();
}

// The text for a shared state that start-up did not register: names the state and the command.
std::string missing_state_text(std::string_view state, std::string_view command);

// The shared state of type T, or the missing-state text naming `state` and `command`.
template <class T>
shell::Result<std::shared_ptr<T>> managed_state(const shell::AppPtr& app, std::string_view state,
                                                std::string_view command) {
  auto value = app->try_get_state<T>();
  if (!value) return shell::make_error(missing_state_text(state, command));
  return value;
}

// A command's work once its inputs are read: the success reply (null for most) or the error text.
using Body = std::function<shell::Result<shell::Json>()>;

// Reads the request's inputs (shared states, then the JSON arguments) in the command's order. The
// first refusal is the reply; otherwise the body, holding what was read.
using Reader = shell::Result<Body> (*)(const shell::AppPtr& app, const shell::CommandRequest& request);

enum class RunsOn {
  Caller,        // read and run at once, on the thread that dispatched the request
  BlockingPool,  // the whole request moves to a task on the blocking pool before any input is read
  Ordered,       // as BlockingPool, on the one ordered worker: requests run in the order they came
};

struct Command {
  std::string_view name;
  // Checked with ensure_main_window after the inputs are read and before the body runs.
  bool main_window_only = false;
  Reader read = nullptr;
  RunsOn runs_on = RunsOn::Caller;
};

using CommandTable = std::span<const Command>;

// A body's outcome as a reply: success is the JSON value null.
shell::Result<shell::Json> null_reply(shell::Status status);

// The reader of a command without inputs whose body is `run(app)`, replied as null or its error text.
template <shell::Status (*run)(const shell::AppPtr&)>
shell::Result<Body> without_inputs(const shell::AppPtr& app, const shell::CommandRequest&) {
  return Body([app] { return null_reply(run(app)); });
}

}  // namespace salvek::commands
