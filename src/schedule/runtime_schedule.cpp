#include "schedule/runtime_schedule.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace salvek::schedule {

std::shared_ptr<RuntimeScheduleState> start_runtime_schedule(shell::AppPtr app) {
  auto state = std::make_shared<RuntimeScheduleState>();
  auto status = app->spawn_detached_thread([app, state] {
    for (;;) {
      run_schedule_tick(app, *state);
      std::this_thread::sleep_for(std::chrono::milliseconds(TICK_INTERVAL_MS));
    }
  });
  if (!status) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", status.error().c_str());
    std::exit(101);
  }
  return state;
}

void run_schedule_tick(const shell::AppPtr&, RuntimeScheduleState&) {}

}  // namespace salvek::schedule
