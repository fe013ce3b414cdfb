// In-memory shell backend: windows and services that only record what is asked of them.
//
// Every call lands in one shared log as a line such as "ring.show", "ring.set_always_on_top true",
// "emit_to_all prayer-runtime-event {...}" or "notify <title>|<body>", so a test can compare the exact
// sequence of window operations a piece of host logic performed. Any operation can be made to fail by
// naming it in `fail` ("ring.show" -> "show failed").
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "shell/shell.h"
#include "shell/window_definition.h"

namespace salvek::shell {

class MemoryApp;

struct MemoryWindowState {
  bool visible = false;
  bool minimized = false;
  bool fullscreen = false;
  bool always_on_top = false;
  bool focused = false;
  bool click_through = false;
  double scale = 1.0;
  PhysicalPosition position{};
  PhysicalSize size{};
  std::optional<Monitor> monitor;
};

class MemoryWindow : public Window {
 public:
  MemoryWindow(MemoryApp& app, std::string label, PhysicalSize size);

  const std::string& label() const override { return label_; }

  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status set_always_on_top(bool on) override;
  Status set_fullscreen(bool on) override;
  Status center() override;
  Status unminimize() override;
  Status minimize() override;
  Status set_click_through(bool on) override;
  Status set_size(PhysicalSize size) override;
  Status set_position(PhysicalPosition position) override;

  Result<bool> is_visible() const override;
  Result<bool> is_minimized() const override;
  Result<bool> is_fullscreen() const override;
  Result<double> scale_factor() const override;
  Result<PhysicalPosition> outer_position() const override;
  Result<PhysicalSize> outer_size() const override;
  Result<PhysicalSize> inner_size() const override;
  Result<std::optional<Monitor>> current_monitor() const override;

  Status load() override;
  Status reload() override;
  Status run_script(const std::string& script) override;
  Status set_icons(const std::vector<IconImage>& images) override;
  Status probe_page(std::function<void()> answered) override;
  Status add_listener(WindowListener listener) override;

  // Test side: deliver an event to the listeners as the real window would. Returns whether a close
  // request was prevented.
  bool deliver(WindowEventKind kind);

  // Test side: the page answers every probe sent so far; returns how many.
  size_t answer_probes();

  MemoryWindowState state;
  std::vector<std::string> scripts;
  // Probes the page has not answered yet.
  std::vector<std::function<void()>> probes;

 private:
  Status op(const std::string& name, const std::string& detail = {}) const;

  MemoryApp& app_;
  std::string label_;
  std::vector<WindowListener> listeners_;
};

class MemoryStartAtLogin : public StartAtLogin {
 public:
  explicit MemoryStartAtLogin(MemoryApp& app) : app_(app) {}
  Result<bool> is_enabled() override;
  Status enable() override;
  Status disable() override;
  Result<std::string> executable_path() override;
  Result<bool> registered_here() override;
  bool enabled = false;
  // Whether the registration names this executable (set by enable, cleared by disable).
  bool registered = false;
  std::string executable = "/opt/salvek/salvek";

 private:
  MemoryApp& app_;
};

class MemoryApp : public App {
 public:
  MemoryApp();

  // Creates one window per definition (hidden, at its initial size).
  static std::shared_ptr<MemoryApp> with_windows(const std::vector<WindowDefinition>& definitions);

  std::shared_ptr<MemoryWindow> add_window(const std::string& label, PhysicalSize size = {100, 100});
  std::shared_ptr<MemoryWindow> window(std::string_view label);
  void remove_window(std::string_view label);

  WindowPtr find_window(std::string_view label) override;
  std::vector<WindowPtr> windows() override;
  Status emit_to_all(const std::string& event, const Json& payload) override;
  Status emit_to_window(const std::string& label, const std::string& event, const Json& payload) override;
  Status emit_json_text_to_all(const std::string& event, const std::string& payload_json) override;
  Status run_on_main_thread(std::function<void()> task) override;
  // Kept until the steady clock reaches its instant; drain_main_thread runs it then.
  Status run_on_main_thread_after(int64_t delay_ms, std::function<void()> task) override;
  Status spawn_detached_thread(std::function<void()> body) override;
  Status spawn_blocking(std::function<void()> job) override;
  // Queued with the blocking jobs, which drain_blocking runs in order.
  Status spawn_ordered(std::function<void()> job) override;
  Status show_os_notification(const std::string& title, const std::string& body) override;
  Result<std::optional<Monitor>> primary_monitor() override;
  // `monitors`, or the primary one alone when that is empty.
  Result<std::vector<Monitor>> available_monitors() override;
  // The monitor whose bounds hold `pointer`; the primary one when there is no pointer or none holds it.
  Result<std::optional<Monitor>> pointer_monitor() override;
  Status add_screens_listener(std::function<void()> listener) override;
  Status create_tray(const TraySpec& spec, TrayHandlers handlers) override;
  Status open_url(const std::string& url) override;
  Status open_folder(const std::string& path) override;
  StartAtLogin& start_at_login() override { return start_at_login_; }
  Result<std::string> downloads_dir() override;
  bool check_profile_storage() override { return profile_keeps_writes; }
  bool has_tray_host() override { return tray_host; }
  bool window_rules_refused() override { return rules_refused; }
  void exit_app(int code) override;
  int64_t now_unix_ms() const override;
  int64_t steady_ms() const override;

  // Runs every queued main-thread closure (and those they queue) in order, delayed ones whose instant the
  // steady clock has reached included; returns how many ran.
  size_t drain_main_thread();
  // Test side: the monitors changed; every screens listener runs.
  void screens_changed();
  // Delayed closures not yet due.
  size_t delayed_count() const;
  // Runs queued blocking jobs in order; returns how many ran.
  size_t drain_blocking();

  // Log of every operation, in order. Thread safe.
  void record(const std::string& line);
  std::vector<std::string> take_log();
  std::vector<std::string> log() const;
  // Operation names ("ring.show", "notify", "emit_to_all", "run_on_main_thread", ...) that fail.
  std::set<std::string> fail;
  bool should_fail(const std::string& name) const;

  // Test controls.
  std::atomic<int64_t> now_ms{0};
  std::atomic<int64_t> steady_now_ms{0};
  std::optional<Monitor> primary;
  std::vector<Monitor> monitors;
  std::optional<PhysicalPosition> pointer;
  std::optional<int> exit_code;
  std::optional<std::string> downloads;
  bool profile_keeps_writes = true;
  bool tray_host = true;
  bool rules_refused = false;
  std::optional<TraySpec> tray;
  TrayHandlers tray_handlers;
  // Spawned thread bodies are kept, not run, unless run_spawned_threads is set.
  std::vector<std::function<void()>> spawned;
  bool run_spawned_threads = false;
  MemoryStartAtLogin start_at_login_;

  struct Emitted {
    std::string target;  // "*" for every window
    std::string event;
    Json payload;
  };
  std::vector<Emitted> emitted() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<Emitted> emitted_;
  std::deque<std::function<void()>> main_queue_;
  std::multimap<int64_t, std::function<void()>> delayed_;
  std::vector<std::function<void()>> screens_listeners_;
  std::deque<std::function<void()>> blocking_queue_;
  std::map<std::string, std::shared_ptr<MemoryWindow>, std::less<>> windows_;
  std::vector<std::string> order_;
};

}  // namespace salvek::shell
