// The shell layer: what the application's host logic sees of windows, events, services and threads.
//
// Two backends implement it: the Qt one (src/shell/qt/) that runs the real program, and the in-memory
// one (memory/shell.h) that records every call so that host logic is unit-tested without a display.
// All coordinates and sizes here are physical pixels; the Qt backend converts to Qt's logical pixels in
// one place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/page_json.h"
#include "shell/result.h"
#include "shell/state_registry.h"

namespace salvek::shell {

using Json = nlohmann::json;

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const PhysicalRect&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalRect bounds;
  PhysicalRect work_area;
  double scale_factor = 1.0;
};

// One event delivered to a window's listeners, on the main thread.
enum class WindowEventKind {
  CloseRequested,
  Resized,
  Moved,
  Focused,
  Blurred,
  ScaleFactorChanged,
  StateChanged,  // minimized, maximized, full screen or restored
  Destroyed,
  PageLost,    // the page's renderer ended or the page failed to load
  PageLoaded,  // the page finished loading
};

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  // Only meaningful for CloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

// One PNG image of an icon set, with its square edge in pixels.
struct IconImage {
  uint32_t size = 0;
  std::vector<unsigned char> png;
};

using WindowListener = std::function<void(WindowEvent&)>;

// A native window with its web view. Every operation must be called on the main thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status set_focus() = 0;
  virtual Status set_always_on_top(bool on) = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Status center() = 0;
  virtual Status unminimize() = 0;
  // Shows the window minimized (or minimizes a shown one): it stays in the task switcher.
  virtual Status minimize() = 0;
  virtual Status set_click_through(bool on) = 0;
  virtual Status set_size(PhysicalSize size) = 0;
  virtual Status set_position(PhysicalPosition position) = 0;

  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_minimized() const = 0;
  virtual Result<bool> is_fullscreen() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<PhysicalSize> outer_size() const = 0;
  virtual Result<PhysicalSize> inner_size() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;

  // Loads the window's own page. The shell creates every window with its page not yet loaded; the
  // application decides when each page loads.
  virtual Status load() = 0;
  // Loads the window's page again (after its renderer ended or a failed load).
  virtual Status reload() = 0;
  // Runs a script in the window's page; fire and forget.
  virtual Status run_script(const std::string& script) = 0;
  // Hands the window manager an icon set; it picks the sizes it wants.
  virtual Status set_icons(const std::vector<IconImage>& images) = 0;
  // Asks the page for a sign of life: `answered` runs on the main thread once its renderer has run a
  // script for it (never, while the renderer is stuck). Fire and forget.
  virtual Status probe_page(std::function<void()> answered) = 0;

  virtual Status add_listener(WindowListener listener) = 0;
};

using WindowPtr = std::shared_ptr<Window>;

// A reply to one page request: either a JSON value or an error text. Call exactly once, from any thread.
using Responder = std::function<void(Result<Json>)>;

// One request from a page to the application's own commands (names without a "plugin:" prefix).
struct CommandRequest {
  std::string name;
  // The raw JSON text the page sent as arguments, or the raw bytes of a byte body.
  std::string body;
  bool body_is_raw_bytes = false;
  // Label of the window whose web view sent the request. The shell sets it from its own binding of the
  // view, never from anything the page says.
  std::string window_label;
  Responder reply;
};

class App;
using AppPtr = std::shared_ptr<App>;

// Returns true when the name is one of the application's commands (the reply is then sent or pending);
// false otherwise, and the shell answers "Command <name> not found".
using CommandHandler = std::function<bool(const AppPtr& app, CommandRequest request)>;

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  std::vector<IconImage> icon;
  std::vector<TrayMenuItem> menu;
  bool menu_on_left_click = false;
};

enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };

// One pointer event on the tray icon.
struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::Click;
  MouseButton button = MouseButton::Left;
  bool released = true;  // for clicks: the button went up
};

// Both handlers run on the main thread.
struct TrayHandlers {
  std::function<void(const std::string& menu_item_id)> on_menu;
  std::function<void(const TrayIconEvent& event)> on_icon;
};

// The start-at-login registration (an XDG autostart entry on Linux).
class StartAtLogin {
 public:
  virtual ~StartAtLogin() = default;
  // True when the registration exists and is not switched off; an unreadable one is an error.
  virtual Result<bool> is_enabled() = 0;
  // Registers this executable with the launch arguments (replacing any registration whole).
  virtual Status enable() = 0;
  virtual Status disable() = 0;
  // The full path of the running executable, read afresh, or the system's error text.
  virtual Result<std::string> executable_path() = 0;
  // True when the registration starts exactly this executable with exactly the launch arguments; false
  // when there is none or it starts something else; an error when it cannot be read.
  virtual Result<bool> registered_here() = 0;
};

// The application handle: windows by label, events, services, threads and the shared states.
class App : public std::enable_shared_from_this<App> {
 public:
  virtual ~App() = default;

  virtual WindowPtr find_window(std::string_view label) = 0;
  virtual std::vector<WindowPtr> windows() = 0;

  // Events to pages: to every window, or to the window with the label.
  virtual Status emit_to_all(const std::string& event, const Json& payload) = 0;
  virtual Status emit_to_window(const std::string& label, const std::string& event, const Json& payload) = 0;
  // Same as emit_to_all for a payload that is already JSON text, sent byte for byte (Json keeps object
  // keys sorted, so a payload whose key order matters travels as text). The default reparses it, which
  // loses that order; backends that send text override it.
  virtual Status emit_json_text_to_all(const std::string& event, const std::string& payload_json) {
    auto payload = read_json_text(payload_json);
    if (!payload) return make_error("event payload is not valid JSON");
    return emit_to_all(event, payload.value());
  }

  // Queues a closure for the main thread. Fails only when the loop has ended.
  virtual Status run_on_main_thread(std::function<void()> task) = 0;
  // Queues a closure for the main thread, to run once `delay_ms` have passed on the steady clock.
  virtual Status run_on_main_thread_after(int64_t delay_ms, std::function<void()> task) = 0;
  // Starts a detached thread running `body`; fails with the system's text.
  virtual Status spawn_detached_thread(std::function<void()> body) = 0;
  // Runs `job` on the shell's blocking pool.
  virtual Status spawn_blocking(std::function<void()> job) = 0;
  // Runs `job` on the shell's one ordered worker: jobs run one at a time, in the order they were given.
  virtual Status spawn_ordered(std::function<void()> job) = 0;

  virtual Status show_os_notification(const std::string& title, const std::string& body) = 0;
  virtual Result<std::optional<Monitor>> primary_monitor() = 0;
  // Every monitor, the primary one first.
  virtual Result<std::vector<Monitor>> available_monitors() = 0;
  // The monitor the user is on: the one under the pointer (the primary one when that is unknown).
  virtual Result<std::optional<Monitor>> pointer_monitor() = 0;
  // `listener` runs on the main thread, once things have settled, after a monitor was added or removed or
  // a monitor's size, place or work area changed.
  virtual Status add_screens_listener(std::function<void()> listener) = 0;
  virtual Status create_tray(const TraySpec& spec, TrayHandlers handlers) = 0;
  virtual Status open_url(const std::string& url) = 0;
  // Starts the desktop's opener on a local folder (the path is its one argument); does not wait.
  virtual Status open_folder(const std::string& path) = 0;
  virtual StartAtLogin& start_at_login() = 0;
  // The user's download folder (not checked for existence).
  virtual Result<std::string> downloads_dir() = 0;
  // Whether the web profile can keep a write now: its file system is checked, and every page is told
  // when the answer changed. A backend without a profile on disk always keeps.
  virtual bool check_profile_storage() { return true; }
  // Whether the desktop has a tray host now (one may appear or go while the program runs).
  virtual bool has_tray_host() { return true; }
  // Whether the desktop refuses what the windows ask of it: their place, staying above others and taking
  // the focus (a Wayland session without an X display).
  virtual bool window_rules_refused() { return false; }

  // Ends the loop and the process with `code`, after web storage has been flushed.
  virtual void exit_app(int code) = 0;

  // Wall clock in milliseconds since the Unix epoch (0 before 1970). Overridden by the in-memory backend.
  virtual int64_t now_unix_ms() const;
  // Milliseconds on the steady clock, which never steps when the wall clock is set: the clock of every
  // duration, grace and retry. Only differences of two readings mean anything.
  virtual int64_t steady_ms() const;

  StateRegistry& states() { return states_; }
  template <class T>
  bool manage_state(std::shared_ptr<T> value) {
    return states_.manage<T>(std::move(value));
  }
  template <class T>
  std::shared_ptr<T> try_get_state() const {
    return states_.try_get<T>();
  }

 private:
  StateRegistry states_;
};

int64_t system_now_unix_ms();
int64_t system_steady_ms();

#ifdef SALVEK_TEST_HOOKS
// Test builds: the host's wall clock runs this far from the system's (the steady clock does not move).
void set_wall_clock_offset_ms(int64_t offset_ms);
#endif

}  // namespace salvek::shell
