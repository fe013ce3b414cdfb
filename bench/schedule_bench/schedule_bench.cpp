// Reminder schedule benchmark, run by hand (bench/schedule_bench/run.sh).
//
// 1. Delay from an event's atMs to its window being shown: the real ticker thread (500 ms pause after
//    each pass) over the in-memory shell with the wall clock, and a main thread that runs queued window
//    work every millisecond. The ring window is hidden again after each event, so every event shows it.
// 2. Cost of an idle pass over a few hundred events, and the process CPU while the ticker idles.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "schedule/runtime_schedule.h"
#include "shell/memory/shell.h"

namespace {

using salvek::schedule::RuntimeScheduledEvent;
using salvek::shell::MemoryApp;

int64_t wall_ms() { return salvek::shell::system_now_unix_ms(); }

double wall_ms_precise() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The in-memory shell on the wall clock; records when each event reached the pages, which happens on
// the main thread right after its window was shown.
class BenchApp : public MemoryApp {
 public:
  int64_t now_unix_ms() const override { return wall_ms(); }

  salvek::shell::Status emit_json_text_to_all(const std::string& event, const std::string& payload) override {
    const double at = wall_ms_precise();
    const auto id = salvek::shell::Json::parse(payload).at("id").get<std::string>();
    if (auto ring = window("ring")) ring->state.visible = false;
    std::lock_guard lock(mutex);
    shown[id] = at;
    (void)event;
    return {};
  }

  std::mutex mutex;
  std::map<std::string, double> shown;
};

RuntimeScheduledEvent make_event(const std::string& id, int64_t at_ms, bool ring) {
  RuntimeScheduledEvent e;
  e.id = id;
  e.at_ms = at_ms;
  e.expires_at_ms = at_ms + 600000;
  e.title = "title";
  e.body = "body";
  e.show_strict = ring;
  e.strict_style = "ring";
  e.start_focus = true;
  return e;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
  return v[i];
}

void delay_bench(int count, int spacing_ms, int idle_events) {
  auto app = std::make_shared<BenchApp>();
  for (const char* label : {"main", "strict", "ring", "checkpoint", "coaching", "go-hint", "pause"}) {
    app->add_window(label);
  }
  app->run_spawned_threads = true;
  auto state = salvek::schedule::start_runtime_schedule(app);

  const int64_t start = wall_ms() + 1000;
  std::vector<RuntimeScheduledEvent> events;
  for (int i = 0; i < idle_events; ++i)
    events.push_back(make_event("idle" + std::to_string(i), start + 86400000, true));
  for (int i = 0; i < count; ++i)
    events.push_back(make_event("e" + std::to_string(i), start + int64_t(i) * spacing_ms, true));
  if (!salvek::schedule::sync_runtime_schedule_command(*state, {events})) return;

  const int64_t end = start + int64_t(count) * spacing_ms + 1500;
  while (wall_ms() < end) {
    app->drain_main_thread();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app->drain_main_thread();

  std::vector<double> delays;
  {
    std::lock_guard lock(app->mutex);
    for (const auto& e : events) {
      auto it = app->shown.find(e.id);
      if (it != app->shown.end()) delays.push_back(it->second - static_cast<double>(e.at_ms));
    }
  }
  std::printf("delay atMs -> ring shown: %zu of %d events shown (%d idle events listed)\n", delays.size(), count,
              idle_events);
  if (delays.empty()) return;
  std::printf("  p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms, min %.1f ms\n", percentile(delays, 50),
              percentile(delays, 90), percentile(delays, 99), percentile(delays, 100), percentile(delays, 0));
}

void idle_bench(int events_count, int seconds) {
  auto app = std::make_shared<BenchApp>();
  app->add_window("ring");
  auto state = std::make_shared<salvek::schedule::RuntimeScheduleState>();
  std::vector<RuntimeScheduledEvent> events;
  const int64_t now = wall_ms();
  // A day's schedule: most ahead, a few already fired and past.
  for (int i = 0; i < events_count; ++i) {
    const int64_t at = i % 10 == 0 ? now - 1000 : now + 3600000 + i * 60000;
    events.push_back(make_event("2026-12-15:fajr:" + std::to_string(i), at, i % 2 == 0));
  }
  (void)salvek::schedule::sync_runtime_schedule_command(*state, {events});
  salvek::schedule::fire_due_events(app, *state);  // fires the past ones (their windows are open)
  app->drain_main_thread();

  constexpr int kPasses = 20000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPasses; ++i) salvek::schedule::fire_due_events(app, *state);
  const double per_pass_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kPasses;
  std::printf("idle pass over %d events (%d fired): %.2f us per pass, %.4f %% of one core at 2 passes/s\n",
              events_count, events_count / 10, per_pass_us, per_pass_us * 2 / 1e6 * 100);

  // The real thread, with the main thread asleep: the process CPU is the ticker's.
  app->run_spawned_threads = true;
  auto live = salvek::schedule::start_runtime_schedule(app);
  (void)salvek::schedule::sync_runtime_schedule_command(*live, {events});
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const double c0 = cpu_seconds();
  const auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = cpu_seconds() - c0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  std::printf("idle ticker thread, %d events, %.1f s: process CPU %.3f ms = %.4f %% of one core\n", events_count, wall,
              cpu * 1000, cpu / wall * 100);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 150;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::printf("tick interval %lld ms\n", static_cast<long long>(salvek::schedule::TICK_INTERVAL_MS));
  idle_bench(300, seconds);
  // 137 ms apart: not a divisor of the tick, so the events land at every phase of it.
  delay_bench(count, 137, 300);
  return 0;
}
