// The host's reminder schedule: the shared state and the thread that presents due reminders.
#pragma once

#include <memory>

#include "shell/guarded.h"
#include "shell/shell.h"

namespace salvek::schedule {

inline constexpr int64_t TICK_INTERVAL_MS = 500;
inline constexpr int64_t DEFAULT_EVENT_WINDOW_MS = 120000;

// The event list last received and the ids already fired.
struct ScheduleData {
  // Filled in with the schedule reader and ticker.
};

struct RuntimeScheduleState {
  shell::Guarded<ScheduleData> schedule;
};

// Creates the state and starts the detached schedule thread; ends the process when the thread cannot
// be started.
std::shared_ptr<RuntimeScheduleState> start_runtime_schedule(shell::AppPtr app);

// One pass of the schedule thread.
void run_schedule_tick(const shell::AppPtr& app, RuntimeScheduleState& state);

}  // namespace salvek::schedule
