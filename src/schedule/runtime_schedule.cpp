#include "schedule/runtime_schedule.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string_view>

#include "commands/command_args.h"
#include "commands/host_events.h"
#include "schedule/reminder_presentation.h"

namespace salvek::schedule {

using shell::make_error;
using shell::Result;
using shell::Status;

namespace {

const std::string kRuntimeEvent{events::kPrayerRuntimeEvent};
const std::string kWallClockChanged{events::kWallClockChangedEvent};

void print_diagnostic(const std::string& text) { std::fprintf(stderr, "reminder presentation: %s\n", text.c_str()); }

// How long to sleep after a pass: until the next event's instant; the longest sleep while reminders are
// held in a test build (the release rings) and on a poisoned lock (passes then do nothing).
int64_t sleep_after_pass(const shell::AppPtr& app, RuntimeScheduleState& state) {
#ifdef SALVEK_TEST_HOOKS
  if (state.held.load()) return MAX_SCHEDULE_SLEEP_MS;
#endif
  const int64_t now = app->now_unix_ms();
  auto wait = state.schedule.with([&](ScheduleData& data) { return schedule_sleep_ms(data, now); });
  return wait ? wait.value() : MAX_SCHEDULE_SLEEP_MS;
}

// Tells every page that the wall clock was set: on the main thread, after the window work already queued.
void emit_wall_clock_changed(const shell::AppPtr& app) {
  auto posted = app->run_on_main_thread([app] { (void)app->emit_json_text_to_all(kWallClockChanged, "null"); });
  if (!posted) {
    print_diagnostic(posted.error());
    (void)app->emit_json_text_to_all(kWallClockChanged, "null");
  }
}

// The thread's body: rounds forever, sleeping on the state's wakeup.
void run_schedule_loop(const shell::AppPtr& app, const std::shared_ptr<RuntimeScheduleState>& state) {
  const ScheduleSleep sleep = [&state](int64_t wait_ms, int64_t max_ms) {
    return state->wakeup.sleep(wait_ms, max_ms);
  };
  for (;;) run_schedule_round(app, *state, sleep);
}

}  // namespace

std::shared_ptr<RuntimeScheduleState> new_runtime_schedule_state() { return std::make_shared<RuntimeScheduleState>(); }

std::shared_ptr<RuntimeScheduleState> start_runtime_schedule(const shell::AppPtr& app) {
  auto state = new_runtime_schedule_state();
#ifdef SALVEK_TEST_HOOKS
  const char* hold = std::getenv("SALVEK_TEST_HOLD_REMINDERS");
  state->held.store(hold != nullptr && std::string_view(hold) == "1");
#endif
  auto status = app->spawn_detached_thread([app, ticker_state = state] { run_schedule_loop(app, ticker_state); });
  if (!status) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", status.error().c_str());
    std::exit(101);
  }
  return state;
}

Result<RuntimeSchedulePayload> extract_schedule_payload_arg(commands::CommandArgs& args) {
  constexpr const char* kKey = "payload";
  auto member = args.member(kKey);
  if (!member) return make_error(member.error());
  if (member.value() == nullptr) {
    return make_error(args.invalid(kKey, commands::missing_key_reason(args.command(), kKey)));
  }
  auto payload = deserialize_runtime_schedule_payload(*member.value());
  if (!payload) return make_error(args.invalid(kKey, payload.error()));
  return payload;
}

Result<RuntimeSchedulePayload> extract_schedule_payload_arg(const std::string& body) {
  commands::CommandArgs args(kScheduleCommand, body, false);
  return extract_schedule_payload_arg(args);
}

Status sync_runtime_schedule_command(RuntimeScheduleState& state, RuntimeSchedulePayload payload) {
  auto stored = state.schedule.with([&](ScheduleData& data) {
    if (!payload.preview) {
      std::set<std::string> listed;
      for (const auto& e : payload.events) listed.insert(e.id);
      prune_fired_event_ids_by_set(data.fired, listed);
    }
    data.events = std::move(payload.events);
    data.preview = payload.preview;
  });
  state.wakeup.ring();
  return stored;
}

void prune_fired_event_ids_by_set(std::set<std::string>& fired, const std::set<std::string>& keep) {
  std::erase_if(fired, [&](const std::string& id) { return !keep.contains(id); });
}

void prune_fired_event_ids(std::set<std::string>& fired, const std::vector<RuntimeScheduledEvent>& events) {
  std::erase_if(fired, [&](const std::string& id) {
    return std::none_of(events.begin(), events.end(), [&](const RuntimeScheduledEvent& e) { return e.id == id; });
  });
}

bool is_event_due(const RuntimeScheduledEvent& event, int64_t now) {
  int64_t end = 0;
  if (event.expires_at_ms) {
    end = *event.expires_at_ms;
  } else if (event.at_ms > std::numeric_limits<int64_t>::max() - DEFAULT_EVENT_WINDOW_MS) {
    return false;
  } else {
    end = event.at_ms + DEFAULT_EVENT_WINDOW_MS;
  }
  return event.at_ms <= now && now < end;
}

int64_t schedule_sleep_ms(const ScheduleData& data, int64_t now) {
  int64_t wait = MAX_SCHEDULE_SLEEP_MS;
  for (const auto& event : data.events) {
    if (data.fired.contains(event.id)) continue;
    if (is_event_due(event, now)) return 0;
    if (event.at_ms > now) wait = std::min(wait, event.at_ms - now);
  }
  return wait;
}

std::vector<RuntimeScheduledEvent> take_due_events(ScheduleData& data, int64_t now) {
  if (!data.preview) prune_fired_event_ids(data.fired, data.events);
  // Only the due events are copied out: the rest of the list stays untouched under the lock.
  std::vector<RuntimeScheduledEvent> due;
  for (const auto& event : data.events) {
    if (data.fired.contains(event.id) || !is_event_due(event, now)) continue;
    data.fired.insert(event.id);
    due.push_back(event);
  }
  return due;
}

void fire_due_events(const shell::AppPtr& app, RuntimeScheduleState& state) {
#ifdef SALVEK_TEST_HOOKS
  if (state.held.load()) return;
#endif
  const int64_t now = app->now_unix_ms();
  auto due = state.schedule.with([&](ScheduleData& data) { return take_due_events(data, now); });
  if (!due) return;  // poisoned: nothing is printed, presented or emitted
  for (auto& event : due.value()) {
    std::string payload = serialize_runtime_scheduled_event(event);
    // One closure per event keeps "present, emit" in list order on the main thread's queue.
    auto posted = app->run_on_main_thread([app, event, payload] {
      present_reminder(app, event);
      (void)app->emit_json_text_to_all(kRuntimeEvent, payload);
    });
    if (!posted) {
      // The loop has ended: no window can be changed any more, but the pages are still told.
      print_diagnostic(posted.error());
      (void)app->emit_json_text_to_all(kRuntimeEvent, payload);
    }
  }
}

// A pass, then a sleep until the next event falls due, a new list arrives or the wall clock is set. An
// exception out of a pass (the lock is then poisoned, so later passes do nothing) must not end the process.
void run_schedule_round(const shell::AppPtr& app, RuntimeScheduleState& state, const ScheduleSleep& sleep) {
  int64_t wait = MAX_SCHEDULE_SLEEP_MS;
  try {
    fire_due_events(app, state);
    wait = sleep_after_pass(app, state);
  } catch (const std::exception& e) {
    print_diagnostic(e.what());
  } catch (...) {
    print_diagnostic("unknown failure");
  }
  if (sleep(wait, MAX_SCHEDULE_SLEEP_MS) == shell::Wakeup::Woke::kClockSet) emit_wall_clock_changed(app);
}

}  // namespace salvek::schedule
