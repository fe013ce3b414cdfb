/*
 * Implements the shell's clocks, and an app with windows, a tray and start-at-login that live only
 * in memory. Windows and the start-at-login object refer back to their MemoryApp and use its log
 * and its set of names that must fail. Most changes are logged first, then checked against that
 * set, and only then applied. Posted work waits in queues until drain_main_thread or
 * drain_blocking runs it on the caller's thread, with time read from fields instead of the system.
 * mutex_ guards the log, the windows, the queues and the emitted events.
 */
#include "shell/memory/shell.h"

#include <algorithm>
#include <chrono>

#include "shell/event_names.h"

namespace salvek::shell {

#ifdef SALVEK_TEST_HOOKS
namespace {
// Shifts the wall clock only; system_steady_ms does not read it. It is atomic, so it can be set
// while other threads ask for the time.
std::atomic<int64_t> g_wall_clock_offset_ms{0};
}  // namespace

void set_wall_clock_offset_ms(int64_t offset_ms) { g_wall_clock_offset_ms.store(offset_ms); }
#endif

int64_t system_now_unix_ms() {
  using namespace std::chrono;
  auto ms = static_cast<int64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
#ifdef SALVEK_TEST_HOOKS
  ms += g_wall_clock_offset_ms.load();
#endif
  // A clock set before 1970, or a large negative offset, gives 0 rather than a negative time.
  return ms < 0 ? 0 : ms;
}

// Only the difference between two of these values means anything. Unlike the wall clock, it does
// not jump when the system time is set.
int64_t system_steady_ms() {
  using namespace std::chrono;
  return static_cast<int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t App::now_unix_ms() const { return system_now_unix_ms(); }
int64_t App::steady_ms() const { return system_steady_ms(); }

namespace {
std::string on_off(bool on) { return on ? "true" : "false"; }
}  // namespace

// ---- MemoryWindow ----

MemoryWindow::MemoryWindow(MemoryApp& app, std::string label, PhysicalSize size) : app_(app), label_(std::move(label)) {
  state.size = size;
}

// Records the call before testing for failure, so a failed operation shows in the log as well. For
// a window labelled "main", set_fullscreen(true) logs "main.set_fullscreen true" but is made to
// fail by "main.set_fullscreen", without the detail.
Status MemoryWindow::op(const std::string& name, const std::string& detail) const {
  const std::string key = label_ + "." + name;
  app_.record(detail.empty() ? key : key + " " + detail);
  if (app_.should_fail(key)) return make_error(name + " failed");
  return {};
}

// As in the setters below, the state changes only when op succeeds, so a failed call leaves the
// window as it was.
Status MemoryWindow::show() {
  auto s = op("show");
  if (s) state.visible = true;
  return s;
}
Status MemoryWindow::hide() {
  auto s = op("hide");
  if (s) state.visible = false;
  return s;
}
// Touches this window's flag alone: other windows keep theirs, and a hidden window stays hidden.
Status MemoryWindow::set_focus() {
  auto s = op("set_focus");
  if (s) state.focused = true;
  return s;
}
Status MemoryWindow::set_always_on_top(bool on) {
  auto s = op("set_always_on_top", on_off(on));
  if (s) state.always_on_top = on;
  return s;
}
Status MemoryWindow::set_fullscreen(bool on) {
  auto s = op("set_fullscreen", on_off(on));
  if (s) state.fullscreen = on;
  return s;
}
Status MemoryWindow::center() { return op("center"); }
Status MemoryWindow::unminimize() {
  auto s = op("unminimize");
  if (s) state.minimized = false;
  return s;
}
Status MemoryWindow::minimize() {
  auto s = op("minimize");
  // A minimized window still counts as visible, so minimizing a hidden one sets visible too.
  // unminimize does not give the focus back.
  if (s) {
    state.minimized = true;
    state.visible = true;
    state.focused = false;
  }
  return s;
}
Status MemoryWindow::set_click_through(bool on) {
  auto s = op("set_click_through", on_off(on));
  if (s) state.click_through = on;
  return s;
}
Status MemoryWindow::set_size(PhysicalSize size) {
  auto s = op("set_size", std::to_string(size.width) + "x" + std::to_string(size.height));
  if (s) state.size = size;
  return s;
}
Status MemoryWindow::set_position(PhysicalPosition position) {
  auto s = op("set_position", std::to_string(position.x) + "," + std::to_string(position.y));
  if (s) state.position = position;
  return s;
}

// Queries are not logged (they would drown the sequence of changes); they can still fail.
#define SALVEK_QUERY(name, expr)                                                                 \
  if (app_.should_fail(label_ + "." + (name))) return make_error(std::string(name) + " failed"); \
  return expr;

// Each body tests the "<label>.<name>" key, then returns a field of the state. Outer and inner
// size are the same value, as no window frame is modelled. current_monitor falls back to the app's
// primary monitor when the window has none of its own.
Result<bool> MemoryWindow::is_visible() const {
    SALVEK_QUERY("is_visible", state.visible)} Result<bool> MemoryWindow::is_minimized() const {
    SALVEK_QUERY("is_minimized", state.minimized)} Result<bool> MemoryWindow::is_fullscreen() const {
    SALVEK_QUERY("is_fullscreen", state.fullscreen)} Result<double> MemoryWindow::scale_factor() const {
    SALVEK_QUERY("scale_factor", state.scale)} Result<PhysicalPosition> MemoryWindow::outer_position() const {
    SALVEK_QUERY("outer_position", state.position)} Result<PhysicalSize> MemoryWindow::outer_size() const {
    SALVEK_QUERY("outer_size", state.size)} Result<PhysicalSize> MemoryWindow::inner_size() const {
    SALVEK_QUERY("inner_size", state.size)} Result<std::optional<Monitor>> MemoryWindow::current_monitor() const {
    SALVEK_QUERY("current_monitor", state.monitor ? state.monitor : app_.primary)}
#undef SALVEK_QUERY

Status MemoryWindow::load() {
  return op("load");
}

Status MemoryWindow::reload() { return op("reload"); }

// The script is not run: its text is kept in scripts, and the log gets only the operation's name.
Status MemoryWindow::run_script(const std::string& script) {
  auto s = op("run_script");
  if (s) scripts.push_back(script);
  return s;
}
// Not logged, as the queries are not: the probes would drown the sequence of changes.
Status MemoryWindow::probe_page(std::function<void()> answered) {
  if (app_.should_fail(label_ + ".probe_page")) return make_error("probe_page failed");
  // The page's answer is held back until answer_probes is called; until then the page looks as if
  // it hangs.
  probes.push_back(std::move(answered));
  return {};
}

size_t MemoryWindow::answer_probes() {
  // The list is taken out before the callbacks run, so a callback that probes again adds to the
  // emptied list and waits for the next call. The count covers only the callbacks run here.
  auto answered = std::move(probes);
  probes.clear();
  for (auto& a : answered) a();
  return answered.size();
}

// Logs the sizes alone, joined by commas: images of 16 and 32 give "16,32".
Status MemoryWindow::set_icons(const std::vector<IconImage>& images) {
  std::string sizes;
  for (const auto& i : images) sizes += (sizes.empty() ? "" : ",") + std::to_string(i.size);
  return op("set_icons", sizes);
}
Status MemoryWindow::add_listener(WindowListener listener) {
  auto s = op("add_listener");
  if (s) listeners_.push_back(std::move(listener));
  return s;
}

// One event object passes through the listeners in the order they were added, and the answer is
// read after the last of them.
bool MemoryWindow::deliver(WindowEventKind kind) {
  WindowEvent event(kind);
  for (auto& l : listeners_) l(event);
  return event.close_prevented();
}

// ---- MemoryStartAtLogin ----

Result<bool> MemoryStartAtLogin::is_enabled() {
  if (app_.should_fail("autostart.is_enabled")) return make_error("is_enabled failed");
  return enabled;
}
// Sets both flags together, as disable clears both. A call made to fail is still logged but leaves
// them unchanged.
Status MemoryStartAtLogin::enable() {
  app_.record("autostart.enable");
  if (app_.should_fail("autostart.enable")) return make_error("enable failed");
  enabled = true;
  registered = true;
  return {};
}
Status MemoryStartAtLogin::disable() {
  app_.record("autostart.disable");
  if (app_.should_fail("autostart.disable")) return make_error("disable failed");
  enabled = false;
  registered = false;
  return {};
}
Result<std::string> MemoryStartAtLogin::executable_path() {
  if (app_.should_fail("autostart.executable_path")) return make_error("executable path unreadable");
  return executable;
}
Result<bool> MemoryStartAtLogin::registered_here() {
  if (app_.should_fail("autostart.registered_here")) return make_error("registration unreadable");
  return registered;
}

// ---- MemoryApp ----

MemoryApp::MemoryApp() : start_at_login_(*this) {
  // The work area is 40 pixels lower than the screen, so code that mixes up the two gets different
  // numbers.
  Monitor m;
  m.name = "memory-0";
  m.bounds = {{0, 0}, {1920, 1080}};
  m.work_area = {{0, 0}, {1920, 1040}};
  m.scale_factor = 1.0;
  primary = m;
}

std::shared_ptr<MemoryApp> MemoryApp::with_windows(const std::vector<WindowDefinition>& definitions) {
  auto app = std::make_shared<MemoryApp>();
  for (const auto& d : definitions) {
    app->add_window(d.label, {static_cast<uint32_t>(d.width), static_cast<uint32_t>(d.height)});
  }
  return app;
}

// A label added again replaces its window but keeps its first place in order_. The window holds a
// reference to this app, so a pointer kept by a caller must not be used after the app is gone.
std::shared_ptr<MemoryWindow> MemoryApp::add_window(const std::string& label, PhysicalSize size) {
  auto w = std::make_shared<MemoryWindow>(*this, label, size);
  std::lock_guard lock(mutex_);
  if (!windows_.count(label)) order_.push_back(label);
  windows_[label] = w;
  return w;
}

std::shared_ptr<MemoryWindow> MemoryApp::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

void MemoryApp::remove_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  windows_.erase(it);
  // order_ must lose the label together with windows_, or windows() would throw at windows_.at.
  std::erase(order_, std::string(label));
}

WindowPtr MemoryApp::find_window(std::string_view label) { return window(label); }

std::vector<WindowPtr> MemoryApp::windows() {
  std::lock_guard lock(mutex_);
  std::vector<WindowPtr> out;
  for (const auto& l : order_) out.push_back(windows_.at(l));
  return out;
}

// The attempt is logged even when the name is invalid or the call is made to fail; emitted_
// receives only events that went through, with "*" for all windows. record locks mutex_ itself, so
// it must run before the lock is taken here.
Status MemoryApp::emit_to_all(const std::string& event, const Json& payload) {
  record("emit_to_all " + event + " " + payload.dump());
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (should_fail("emit_to_all")) return make_error("emit failed");
  std::lock_guard lock(mutex_);
  emitted_.push_back({"*", event, payload});
  return {};
}

// Logs the text as sent, so a test sees the exact key order.
Status MemoryApp::emit_json_text_to_all(const std::string& event, const std::string& payload_json) {
  record("emit_to_all " + event + " " + payload_json);
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (should_fail("emit_to_all")) return make_error("emit failed");
  // Text that does not parse is refused here, after it has been logged, and never reaches
  // emitted_.
  auto payload = read_json_text(payload_json);
  if (!payload) return make_error("event payload is not valid JSON");
  std::lock_guard lock(mutex_);
  emitted_.push_back({"*", event, std::move(payload).value()});
  return {};
}

// The label is not looked up, so an event to a window that does not exist is accepted and stored.
Status MemoryApp::emit_to_window(const std::string& label, const std::string& event, const Json& payload) {
  record("emit_to " + label + " " + event + " " + payload.dump());
  if (!is_valid_event_name(event)) return make_error(std::string(kInvalidEventNameText));
  if (should_fail("emit_to_window")) return make_error("emit failed");
  std::lock_guard lock(mutex_);
  emitted_.push_back({label, event, payload});
  return {};
}

// Only queues the task, even when called on the main thread; drain_main_thread runs it later.
Status MemoryApp::run_on_main_thread(std::function<void()> task) {
  if (should_fail("run_on_main_thread")) return make_error("the event loop is closed");
  std::lock_guard lock(mutex_);
  main_queue_.push_back(std::move(task));
  return {};
}

Status MemoryApp::run_on_main_thread_after(int64_t delay_ms, std::function<void()> task) {
  if (should_fail("run_on_main_thread")) return make_error("the event loop is closed");
  std::lock_guard lock(mutex_);
  // Stored under its due time: at steady time 1000, a delay of 250 gives 1250. A negative delay
  // counts as 0. The task still waits for a drain.
  delayed_.emplace(steady_now_ms.load() + std::max<int64_t>(0, delay_ms), std::move(task));
  return {};
}

size_t MemoryApp::delayed_count() const {
  std::lock_guard lock(mutex_);
  return delayed_.size();
}

Status MemoryApp::spawn_detached_thread(std::function<void()> body) {
  record("spawn_detached_thread");
  if (should_fail("spawn_detached_thread")) return make_error("Resource temporarily unavailable");
  // Either starts a real detached thread or keeps the body in spawned without running it. Only the
  // second path touches shared state, so only it takes the lock.
  if (run_spawned_threads) {
    std::thread(std::move(body)).detach();
  } else {
    std::lock_guard lock(mutex_);
    spawned.push_back(std::move(body));
  }
  return {};
}

Status MemoryApp::spawn_blocking(std::function<void()> job) {
  if (should_fail("spawn_blocking")) return make_error("the pool is closed");
  std::lock_guard lock(mutex_);
  blocking_queue_.push_back(std::move(job));
  return {};
}

Status MemoryApp::spawn_ordered(std::function<void()> job) {
  if (should_fail("spawn_ordered")) return make_error("the ordered worker is closed");
  std::lock_guard lock(mutex_);
  // Shares the queue of spawn_blocking, so jobs of both kinds run one after another in the order
  // they were posted. Only the failure name differs.
  blocking_queue_.push_back(std::move(job));
  return {};
}

Status MemoryApp::show_os_notification(const std::string& title, const std::string& body) {
  record("notify " + title + "|" + body);
  if (should_fail("notify")) return make_error("notification service unavailable");
  return {};
}

Result<std::optional<Monitor>> MemoryApp::primary_monitor() {
  if (should_fail("primary_monitor")) return make_error("monitor query failed");
  return primary;
}

Result<std::vector<Monitor>> MemoryApp::available_monitors() {
  if (should_fail("available_monitors")) return make_error("monitor query failed");
  // With no monitors listed, the primary one stands as the whole list; without a primary the list
  // is empty.
  if (!monitors.empty()) return monitors;
  std::vector<Monitor> out;
  if (primary) out.push_back(*primary);
  return out;
}

Result<std::optional<Monitor>> MemoryApp::pointer_monitor() {
  if (should_fail("pointer_monitor")) return make_error("monitor query failed");
  if (pointer) {
    for (const Monitor& m : monitors) {
      const int64_t x = pointer->x, y = pointer->y;
      // The right and bottom edges are outside: a monitor at x 0 with width 1920 covers 0 to 1919,
      // and 1920 belongs to its neighbour. The sums are made in 64 bits so that they cannot
      // overflow. Without a pointer, or with one outside every listed monitor, the primary is
      // returned.
      if (x >= m.bounds.position.x && y >= m.bounds.position.y &&
          x < int64_t{m.bounds.position.x} + m.bounds.size.width &&
          y < int64_t{m.bounds.position.y} + m.bounds.size.height)
        return std::optional<Monitor>{m};
    }
  }
  return primary;
}

Status MemoryApp::add_screens_listener(std::function<void()> listener) {
  record("add_screens_listener");
  screens_listeners_.push_back(std::move(listener));
  return {};
}

void MemoryApp::screens_changed() {
  // Works on a copy, so a listener may add another during the loop; the new one is first called at
  // the next change.
  auto listeners = screens_listeners_;
  for (auto& l : listeners) l();
}

Status MemoryApp::create_tray(const TraySpec& spec, TrayHandlers handlers) {
  record("create_tray " + spec.id);
  if (should_fail("create_tray")) return make_error("tray failed");
  // Reached only on success, so a failed call keeps the earlier tray and handlers, while a second
  // success replaces both.
  tray = spec;
  tray_handlers = std::move(handlers);
  return {};
}

Status MemoryApp::open_url(const std::string& url) {
  record("open_url " + url);
  if (should_fail("open_url")) return make_error("open failed");
  return {};
}

Status MemoryApp::open_folder(const std::string& path) {
  record("open_folder " + path);
  if (should_fail("open_folder")) return make_error("open failed");
  return {};
}

Result<std::string> MemoryApp::downloads_dir() {
  // Fails when downloads is unset, not through the fail set, and leaves nothing in the log.
  if (!downloads) return make_error("no downloads folder");
  return *downloads;
}

// Does not end the process: it notes the code and returns, so the caller runs on. A later call
// overwrites the code.
void MemoryApp::exit_app(int code) {
  record("exit " + std::to_string(code));
  exit_code = code;
}

// Both clocks stand still until their fields are changed, and each moves without the other.
int64_t MemoryApp::now_unix_ms() const { return now_ms.load(); }
int64_t MemoryApp::steady_ms() const { return steady_now_ms.load(); }

// Runs posted tasks until none is left, then takes the earliest delayed task if it is due: one
// stored under 1250 runs once steady_now_ms reaches 1250. After each delayed task the posted ones
// come first again. The lock is released before a task runs, so a task may post more work, which
// is run and counted in this same call. A task that always posts another keeps it from returning.
size_t MemoryApp::drain_main_thread() {
  size_t n = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (main_queue_.empty()) {
        auto due = delayed_.begin();
        if (due == delayed_.end() || due->first > steady_now_ms.load()) return n;
        task = std::move(due->second);
        delayed_.erase(due);
      } else {
        task = std::move(main_queue_.front());
        main_queue_.pop_front();
      }
    }
    task();
    ++n;
  }
}

// Follows the same pattern: jobs run outside the lock, and those they add are run before this
// returns.
size_t MemoryApp::drain_blocking() {
  size_t n = 0;
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (blocking_queue_.empty()) return n;
      job = std::move(blocking_queue_.front());
      blocking_queue_.pop_front();
    }
    job();
    ++n;
  }
}

void MemoryApp::record(const std::string& line) {
  std::lock_guard lock(mutex_);
  log_.push_back(line);
}

std::vector<std::string> MemoryApp::take_log() {
  std::lock_guard lock(mutex_);
  // Reading and emptying happen under one lock, so a line recorded meanwhile by another thread
  // lands in the next take and is not lost.
  return std::exchange(log_, {});
}

std::vector<std::string> MemoryApp::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

// The whole name must match, and the entry is not used up: the operation fails each time until the
// name is removed.
bool MemoryApp::should_fail(const std::string& name) const { return fail.count(name) != 0; }

// Returns a copy and clears nothing, so repeated calls show all events since the start.
std::vector<MemoryApp::Emitted> MemoryApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

}  // namespace salvek::shell
