// The host's reminder schedule: the shared state, the hand-over command and the thread that presents
// due reminders.
//
// The page hands over its whole list; the host keeps it as received and remembers which ids it has
// presented, so an event is presented once while its id stays listed. The lock is held for in-memory
// work only: windows, notifications and events are handled after it is released.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "schedule/schedule_event.h"
#include "shell/guarded.h"
#include "shell/shell.h"
#include "shell/wakeup.h"

namespace salvek::commands {
class CommandArgs;
}

namespace salvek::schedule {

// The longest the schedule thread sleeps without reading the clock again, whatever is listed.
inline constexpr int64_t MAX_SCHEDULE_SLEEP_MS = 60LL * 60 * 1000;
inline constexpr int64_t DEFAULT_EVENT_WINDOW_MS = 120000;

inline constexpr const char* kScheduleCommand = "sync_runtime_schedule_command";

// The event list last received and the ids already fired. Every fired id is carried by some listed
// event (restored by each hand-over and each tick), except while a preview's list stands in for the
// plan's: the plan's fired ids are then kept as they are, so none fires again when the plan comes back.
struct ScheduleData {
  std::vector<RuntimeScheduledEvent> events;
  std::set<std::string> fired;
  bool preview = false;
};

struct RuntimeScheduleState {
  shell::Guarded<ScheduleData> schedule;
  // Rung by every hand-over (and, in test builds, by a change of the hold or of the wall clock's
  // offset): the thread then reads the list again.
  shell::Wakeup wakeup;
#ifdef SALVEK_TEST_HOOKS
  // Test builds: while set, the ticker presents nothing (due events stay unfired). Set at start when
  // SALVEK_TEST_HOLD_REMINDERS is "1", so the main page's real reminders never surprise a test; changed
  // by "__test_hold_reminders".
  std::atomic<bool> held{false};
#endif
};

std::shared_ptr<RuntimeScheduleState> new_runtime_schedule_state();

// Creates the state and starts the detached schedule thread; ends the process when the thread cannot
// be started.
std::shared_ptr<RuntimeScheduleState> start_runtime_schedule(const shell::AppPtr& app);

// Reads the `payload` argument of the schedule command. The error is the complete invalid-arguments
// text for `payload` (missing member, or the reader's reason).
shell::Result<RuntimeSchedulePayload> extract_schedule_payload_arg(commands::CommandArgs& args);
shell::Result<RuntimeSchedulePayload> extract_schedule_payload_arg(const std::string& body);

// Body of the schedule command, run once the caller passed the main-window check: replaces the list
// and forgets fired ids the new list no longer carries (a preview's list forgets none). Fails only on a
// poisoned lock.
shell::Status sync_runtime_schedule_command(RuntimeScheduleState& state, RuntimeSchedulePayload payload);

// Keeps in `fired` only the ids in `keep`.
void prune_fired_event_ids_by_set(std::set<std::string>& fired, const std::set<std::string>& keep);
// Keeps in `fired` only the ids some event of `events` carries.
void prune_fired_event_ids(std::set<std::string>& fired, const std::vector<RuntimeScheduledEvent>& events);

// Whether the event is due at `now`: from `atMs` (inclusive) to `expiresAtMs`, or `atMs` plus the
// default window, (exclusive). A default end beyond the 64-bit range means the event never falls due.
bool is_event_due(const RuntimeScheduledEvent& event, int64_t now);

// Under the lock: prunes `fired` (not while a preview's list stands in), then takes the due events not yet fired, in
// list order, marking their ids fired (so a second event with the same id is skipped).
std::vector<RuntimeScheduledEvent> take_due_events(ScheduleData& data, int64_t now);

// How long the schedule thread may sleep after a pass at `now`: until the first listed event not yet
// fired whose `atMs` is ahead (0 when one not fired is due now), else none; never more than
// MAX_SCHEDULE_SLEEP_MS.
int64_t schedule_sleep_ms(const ScheduleData& data, int64_t now);

// One pass of the schedule thread: takes the due events under the lock, then, for each in list order,
// presents it on the main thread and emits "prayer-runtime-event" with it to every window. A poisoned
// lock makes the pass do nothing.
void fire_due_events(const shell::AppPtr& app, RuntimeScheduleState& state);

// The schedule thread's sleep: `sleep(wait_ms, max_ms)`, the state's wakeup in the real thread.
using ScheduleSleep = std::function<shell::Wakeup::Woke(int64_t wait_ms, int64_t max_ms)>;

// One round of the schedule thread: a pass (fire_due_events), then a sleep until the next event falls
// due. When the sleep ended because the wall clock was set or the machine resumed, emits
// "wall-clock-changed" to every window on the main thread, so the pages read the present at once (their
// timers follow a clock that neither notices). An exception out of the pass is printed.
void run_schedule_round(const shell::AppPtr& app, RuntimeScheduleState& state, const ScheduleSleep& sleep);

}  // namespace salvek::schedule
