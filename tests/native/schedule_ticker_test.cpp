// The schedule ticker against the in-memory shell: a fake clock, the main-thread queue and the log of
// every window operation, notification and emitted event.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "focus/final_pause.h"
#include "schedule/runtime_schedule.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using salvek::schedule::fire_due_events;
using salvek::schedule::is_event_due;
using salvek::schedule::run_schedule_round;
using salvek::schedule::RuntimeScheduledEvent;
using salvek::schedule::RuntimeScheduleState;
using salvek::schedule::serialize_runtime_scheduled_event;
using salvek::schedule::sync_runtime_schedule_command;
using salvek::shell::MemoryApp;
using Woke = salvek::shell::Wakeup::Woke;
using Log = std::vector<std::string>;

// Both ends of the 64-bit range, used to show that adding the default window length to a start
// time cannot wrap.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Without expires_at_ms the event gets the default window, which ends 120,000 ms after at_ms.
RuntimeScheduledEvent event(const std::string& id, int64_t at_ms, std::optional<int64_t> expires_at_ms = {}) {
  RuntimeScheduledEvent e;
  e.id = id;
  e.at_ms = at_ms;
  e.expires_at_ms = expires_at_ms;
  e.title = "title " + id;
  e.body = "body " + id;
  return e;
}

// show_strict is what makes the event a widget; the style only picks the window, so an absent
// style still shows one.
RuntimeScheduledEvent widget(const std::string& id, int64_t at_ms, std::optional<std::string> style) {
  auto e = event(id, at_ms);
  e.show_strict = true;
  e.strict_style = std::move(style);
  return e;
}

// The expected line is built with the program's own serializer, so these tests check which event
// is sent and when, not the layout of its payload.
std::string emitted(const RuntimeScheduledEvent& e) {
  return "emit_to_all prayer-runtime-event " + serialize_runtime_scheduled_event(e);
}

// Each test gets its own app and state. Tests that loop over cases replace both, because visible
// windows and fired ids would otherwise carry over from one case to the next.
class ScheduleTicker : public ::testing::Test {
 protected:
  // ASSERT_TRUE returns from this helper only; after a refused hand-over the calling test is
  // marked failed but still runs on.
  void hand_over(std::vector<RuntimeScheduledEvent> events) {
    ASSERT_TRUE(sync_runtime_schedule_command(*state, {std::move(events)}));
  }

  // One pass at `now`, then the main thread runs what the pass queued; returns the log of both.
  Log tick_at(int64_t now) {
    // The old log is dropped first, so the result holds this pass alone. The clock must be set
    // before the pass, which judges events by it, and the drain must follow, since window work is
    // only queued until then.
    app->take_log();
    app->now_ms = now;
    fire_due_events(app, *state);
    app->drain_main_thread();
    return app->take_log();
  }

  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  std::shared_ptr<RuntimeScheduleState> state = salvek::schedule::new_runtime_schedule_state();
};

// Pins which presentation wins when an event asks for several. A widget beats focus, and
// final_experimental turns a focus event into a bare emission with no window change and no
// notification. The style is compared exactly: "Ring" and "ring " both fall through to the strict
// window.
TEST_F(ScheduleTicker, EachPresentationKind) {
  auto focus = event("focus", 0);
  focus.start_focus = true;
  auto final_screen = focus;
  final_screen.id = "final";
  final_screen.final_experimental = true;
  auto widget_over_focus = widget("both", 0, "ring");
  widget_over_focus.start_focus = true;
  const Log focus_ops = {"ring.hide",
                         "checkpoint.hide",
                         "coaching.hide",
                         "strict.hide",
                         "main.show",
                         "main.set_always_on_top true",
                         "main.set_fullscreen true",
                         "main.set_focus"};
  // The full sequence for a widget that was hidden; one that is already visible gets only the last
  // step.
  const Log shown_ring = {"ring.set_always_on_top false", "ring.show", "ring.set_always_on_top true"};
  const Log shown_strict = {"strict.set_always_on_top false", "strict.show", "strict.set_always_on_top true"};
  struct Case {
    RuntimeScheduledEvent event;
    Log presentation;
  };
  const Case cases[] = {
      {widget("ring", 0, "ring"), shown_ring},
      {widget("Ring", 0, "Ring"), shown_strict},
      {widget("ring-blank", 0, "ring "), shown_strict},
      {widget("no-style", 0, std::nullopt), shown_strict},
      {widget_over_focus, shown_ring},
      {focus, focus_ops},
      {final_screen, {}},
      {event("plain", 0), {"notify title plain|body plain"}},
  };
  // A fresh app for each case matters here: the ring shown by the first case would still be
  // visible for "both" and shorten its expected log.
  for (const auto& c : cases) {
    app = salvek::testing::application_app();
    state = salvek::schedule::new_runtime_schedule_state();
    hand_over({c.event});
    Log expected = c.presentation;
    // The pages are told after the presentation, whichever kind it was, even when it is empty.
    expected.push_back(emitted(c.event));
    EXPECT_EQ(tick_at(0), expected) << c.event.id;
  }
}

TEST_F(ScheduleTicker, WindowsChangeOnlyOnTheMainThread) {
  auto e = widget("ring", 0, "ring");
  hand_over({e});
  // No drain yet, so the empty log below proves that the pass itself touches no window and emits
  // nothing directly.
  fire_due_events(app, *state);
  EXPECT_TRUE(app->log().empty());
  // One queued task carries the whole event: a count of 1 here, yet three ring operations and the
  // emission in the log.
  EXPECT_EQ(app->drain_main_thread(), 1u);
  EXPECT_EQ(app->log().back(), emitted(e));
}

const std::string kClockSetEmit = "emit_to_all wall-clock-changed null";

TEST_F(ScheduleTicker, ASleepEndedByASettingOfTheClockTellsEveryPageOnce) {
  // All four ways a sleep can end are tried; only kClockSet may produce an emission.
  const Woke endings[] = {Woke::kClockSet, Woke::kRung, Woke::kInstant, Woke::kBound};
  for (auto woke : endings) {
    app = salvek::testing::application_app();
    state = salvek::schedule::new_runtime_schedule_state();
    hand_over({event("ahead", 10'000)});
    app->take_log();
    app->now_ms = 0;
    std::vector<int64_t> waits;
    // The sleep is passed in as a function, so the test picks how it ends without waiting. With
    // the clock at 0 and the event at 10,000, it is handed 10,000, and the single entry in waits
    // shows that a round sleeps once.
    run_schedule_round(app, *state, [&](int64_t wait, int64_t) {
      waits.push_back(wait);
      return woke;
    });
    // Nothing reaches a window off the main thread.
    EXPECT_TRUE(app->log().empty());
    app->drain_main_thread();
    EXPECT_EQ(app->take_log(), woke == Woke::kClockSet ? Log{kClockSetEmit} : Log{}) << static_cast<int>(woke);
    EXPECT_EQ(waits, std::vector<int64_t>{10'000});
  }
  // A round that fires a due event and then sees the clock set: the event first, the setting once after it.
  app = salvek::testing::application_app();
  state = salvek::schedule::new_runtime_schedule_state();
  const auto due = event("due", 0);
  hand_over({due});
  app->take_log();
  run_schedule_round(app, *state, [](int64_t, int64_t) { return Woke::kClockSet; });
  app->drain_main_thread();
  EXPECT_EQ(app->take_log(), (Log{"notify title due|body due", emitted(due), kClockSetEmit}));
}

TEST_F(ScheduleTicker, NeitherAHandOversRingNorAnInstantOfTheRealWakeupTellsThePages) {
  using namespace std::chrono;
  // The fake clock is set from the system clock once and then stands still. For both rounds the
  // event therefore stays 40 ms ahead and is not fired, so any log line could come only from the
  // way the sleep ended.
  app->now_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  hand_over({event("soon", app->now_ms + 40)});
  app->take_log();
  std::vector<Woke> ends;
  const auto real_sleep = [&](int64_t wait, int64_t max) {
    ends.push_back(state->wakeup.sleep(wait, max));
    return ends.back();
  };
  // The hand-over rang: the first sleep ends at once; the second ends at the event's instant.
  run_schedule_round(app, *state, real_sleep);
  // The first sleep used up the ring left by the hand-over; if it had not, this one would end as
  // kRung again instead of reaching the instant.
  run_schedule_round(app, *state, real_sleep);
  app->drain_main_thread();
  EXPECT_EQ(ends, (std::vector<Woke>{Woke::kRung, Woke::kInstant}));
  EXPECT_EQ(app->take_log(), Log{});
}

TEST_F(ScheduleTicker, AlreadyVisibleWidgetIsOnlyKeptOnTop) {
  // With the window already visible, the first operation is the final "true": it is neither taken
  // off the top nor shown again.
  app->window("ring")->state.visible = true;
  hand_over({widget("w", 0, "ring")});
  EXPECT_EQ(tick_at(0).front(), "ring.set_always_on_top true");
  EXPECT_TRUE(app->window("ring")->state.always_on_top);
}

// The window is half open: due from at_ms up to, but not including, its end. With 100 and 200, 199
// is due and 200 is not. The default end for a start of 100 is 120,100, so 120,099 is the last due
// millisecond. A start of kMax - 120000 ends exactly at kMax and still fits, while kMax - 10 would
// overflow.
TEST_F(ScheduleTicker, DueWindow) {
  struct Case {
    int64_t at;
    std::optional<int64_t> expires;
    int64_t now;
    bool due;
  };
  const Case cases[] = {
      {100, 200, 100, true},
      {100, 200, 99, false},
      {100, 200, 199, true},
      {100, 200, 200, false},
      {100, std::nullopt, 100 + 119999, true},
      {100, std::nullopt, 100 + 120000, false},
      {100, 100, 100, false},  // empty window
      {100, 50, 100, false},   // window ends before it starts
      {-10, 10, 0, true},      // clock before 1970 reads 0
      {kMin, std::nullopt, kMin, true},
      {kMin, kMax, kMax - 1, true},
      // The default end would pass the 64-bit range: never due, not wrapped into a negative end.
      {kMax - 10, std::nullopt, kMax - 1, false},
      {kMax - 120000, std::nullopt, kMax - 1, true},
      {kMax, kMax, kMax, false},
  };
  for (const auto& c : cases) {
    auto e = event("e", c.at, c.expires);
    EXPECT_EQ(is_event_due(e, c.now), c.due) << c.at << " " << (c.expires ? *c.expires : -1) << " " << c.now;
  }
  // The same judgement inside a pass.
  hand_over({event("late", kMax - 10), event("span", -10, 10)});
  // "late" stays silent on both passes because its end cannot be represented. "span" fires at 0,
  // and by the second pass it is both fired and expired.
  EXPECT_EQ(tick_at(0), (Log{"notify title span|body span", emitted(event("span", -10, 10))}));
  EXPECT_EQ(tick_at(kMax - 1), Log{});
}

TEST_F(ScheduleTicker, EachIdFiresOnceWhileListed) {
  auto first = event("a", 1000);
  hand_over({first});
  EXPECT_EQ(tick_at(999), Log{});
  EXPECT_EQ(tick_at(1000).size(), 2u);  // notification and emission
  // The default window runs to 121,000, so the event is still due here; only the fired id keeps it
  // silent.
  EXPECT_EQ(tick_at(1500), Log{});

  // Handed over again, even with a new time, the fired id is not presented again.
  hand_over({event("a", 2000)});
  EXPECT_EQ(tick_at(2000), Log{});

  // Dropped, then listed again while due: presented once more.
  hand_over({event("b", 0, kMax)});
  // This list lacks "a", so the hand-over has forgotten that "a" fired. The two lines belong to
  // "b", which then stays silent below because it remains listed.
  EXPECT_EQ(tick_at(2100).size(), 2u);
  hand_over({event("a", 2000), event("b", 0, kMax)});
  EXPECT_EQ(tick_at(2200), (Log{"notify title a|body a", emitted(event("a", 2000))}));
}

TEST_F(ScheduleTicker, APreviewsListLeavesTheFiredIdsAsTheyWere) {
  // Both windows run to 60,000, so they are open on every later pass and silence cannot be put
  // down to expiry.
  const auto fired = event("wind-down", 1000, 60'000);
  const auto unfired = event("later", 5000, 60'000);
  hand_over({fired, unfired});
  EXPECT_EQ(tick_at(1000).size(), 2u);
  // The preview stands in for the plan: its empty list fires nothing and forgets nothing, on any pass.
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{}, /*preview=*/true}));
  EXPECT_EQ(tick_at(2000), Log{});
  // "later" would be due from 5000, so silence here shows that the preview's empty list is the one
  // in force.
  EXPECT_EQ(tick_at(6000), Log{});
  // The plan back while both windows are open: the fired reminder is not heard again, the other comes.
  hand_over({fired, unfired});
  EXPECT_EQ(tick_at(7000), (Log{"notify title later|body later", emitted(unfired)}));
  EXPECT_EQ(tick_at(8000), Log{});
  // A real empty list still forgets them.
  hand_over({});
  // No pass runs between these two hand-overs: fired ids are forgotten by the hand-over itself,
  // not by the next tick.
  hand_over({fired});
  EXPECT_EQ(tick_at(9000).size(), 2u);
}

TEST_F(ScheduleTicker, AWidgetDueWhileTheDesktopIsHeldShowsWhenTheHoldEndsIfStillDue) {
  const int64_t kEnd = 20'000;
  // The two ends lie on either side of the boundary. When the hold ends at 20,000, a window ending
  // at 20,001 is still due and one ending at 20,000 is already over.
  for (const int64_t expires : {kEnd + 1, kEnd}) {
    SCOPED_TRACE(expires);
    app = salvek::testing::application_app();
    state = salvek::schedule::new_runtime_schedule_state();
    auto focus = std::make_shared<salvek::focus::FinalPauseState>(salvek::focus::new_final_pause_state());
    app->manage_state(focus);
    app->now_ms = 0;
    ASSERT_TRUE(salvek::focus::sync_final_focus(app, *focus, kEnd, 0));
    app->drain_main_thread();
    ASSERT_TRUE(focus->focus_lock->load());

    auto ring = widget("ring", 1000, "ring");
    ring.expires_at_ms = expires;
    hand_over({ring});
    // Fired and told to the pages, but the ring stays away from the prayer screen.
    EXPECT_EQ(tick_at(1000), Log{emitted(ring)});
    EXPECT_FALSE(app->window("ring")->state.visible);

    app->now_ms = kEnd;  // the hold ends
    // The focus pass, not the ticker, brings up the ring that was held back; the ticker has
    // already marked its id as fired and will not present it again.
    salvek::focus::run_final_focus_pass(app, *focus);
    app->drain_main_thread();
    EXPECT_EQ(app->window("ring")->state.visible, expires > kEnd);
    // Once: neither a later pass nor a later tick brings it again.
    app->window("ring")->state.visible = false;
    // The window was hidden by hand just before, so a second showing by this pass or by the tick
    // below would be noticed.
    salvek::focus::run_final_focus_pass(app, *focus);
    app->drain_main_thread();
    EXPECT_EQ(tick_at(kEnd), Log{});
    EXPECT_FALSE(app->window("ring")->state.visible);
  }
}

TEST_F(ScheduleTicker, ExpiredBeforeAnyPassIsNeverPresented) {
  hand_over({event("gone", 1000, 2000)});
  // An expired event is skipped without being marked as fired, which is why the next pass, with an
  // earlier clock, can still present it.
  EXPECT_EQ(tick_at(2000), Log{});
  EXPECT_EQ(tick_at(1500), (Log{"notify title gone|body gone", emitted(event("gone", 1000, 2000))}))
      << "still listed and not fired, so a clock set back finds it due";
}

TEST_F(ScheduleTicker, DueEventsInListOrderAndDuplicateIdsOnce) {
  auto ring = widget("x", 0, "ring");
  auto again = event("x", 0);
  auto note = event("y", 0);
  // The second "x" is a plain event. Had it been presented too, "notify title x" would appear in
  // the log; instead the first entry with an id wins within a pass. "later" is not due at 5 and
  // must not hold up "y" behind it.
  hand_over({ring, event("later", 10), again, note});
  Log log = tick_at(5);
  EXPECT_EQ(log, (Log{"ring.set_always_on_top false", "ring.show", "ring.set_always_on_top true", emitted(ring),
                      "notify title y|body y", emitted(note)}));
  EXPECT_EQ(tick_at(10), (Log{"notify title later|body later", emitted(event("later", 10))}));
}

TEST_F(ScheduleTicker, MissingWindowsAreSkipped) {
  app->remove_window("ring");
  app->remove_window("checkpoint");
  auto ring = widget("w", 0, "ring");
  auto focus = event("f", 0);
  focus.start_focus = true;
  hand_over({ring, focus});
  // A missing ring costs the widget its presentation but not its emission, and the focus steps go
  // on past the missing ring and checkpoint windows.
  EXPECT_EQ(tick_at(0), (Log{emitted(ring), "coaching.hide", "strict.hide", "main.show", "main.set_always_on_top true",
                             "main.set_fullscreen true", "main.set_focus", emitted(focus)}));
  EXPECT_TRUE(app->window("main")->state.fullscreen);
}

TEST_F(ScheduleTicker, FailuresAreDroppedOrPrintedAndTheEventIsStillEmitted) {
  auto ring = widget("w", 0, "ring");
  auto focus = event("f", 0);
  focus.start_focus = true;
  auto note = event("n", 0);
  hand_over({ring, focus, note});
  // The log records attempts, failed ones included. A failed ring.show ends the widget's steps, so
  // no final "true" follows it, while the focus steps run on past each failure.
  app->fail = {"ring.show", "ring.hide", "main.show", "main.set_fullscreen", "notify", "emit_to_all"};
  testing::internal::CaptureStderr();
  Log log = tick_at(0);
  // Only the failed widget show and the failed notification are printed; failures of the focus
  // steps and of the emission are dropped silently.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "reminder presentation: show failed\nreminder presentation: notification service unavailable\n");
  EXPECT_EQ(log,
            (Log{"ring.set_always_on_top false", "ring.show", emitted(ring), "ring.hide", "checkpoint.hide",
                 "coaching.hide", "strict.hide", "main.show", "main.set_always_on_top true", "main.set_fullscreen true",
                 "main.set_focus", emitted(focus), "notify title n|body n", emitted(note)}));
  // Not retried: the ids are fired.
  app->fail.clear();
  // The failures are cleared first, so the silence comes from the fired ids and not from
  // operations that still fail.
  EXPECT_EQ(tick_at(1), Log{});
}

TEST_F(ScheduleTicker, ClosedLoopStillTellsThePages) {
  auto e = widget("w", 0, "ring");
  hand_over({e});
  // The main-thread queue now refuses work. The ring is lost with one printed message, but the
  // event is still emitted.
  app->fail = {"run_on_main_thread"};
  testing::internal::CaptureStderr();
  Log log = tick_at(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "reminder presentation: the event loop is closed\n");
  EXPECT_EQ(log, Log{emitted(e)});
}

TEST_F(ScheduleTicker, PoisonedLockMakesATickDoNothing) {
  hand_over({widget("w", 0, "ring"), event("n", 0)});
  state->schedule.poison();
  testing::internal::CaptureStderr();
  app->now_ms = 0;
  fire_due_events(app, *state);
  // Nothing was even queued: with a poisoned lock the pass can neither read the list nor mark ids,
  // so it gives up without a message.
  EXPECT_EQ(app->drain_main_thread(), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(app->log().empty());
  EXPECT_TRUE(app->emitted().empty());
}

TEST_F(ScheduleTicker, HandOverAfterThePassDoesNotWithdrawItsEvents) {
  auto e = event("n", 0);
  hand_over({e});
  app->now_ms = 0;
  fire_due_events(app, *state);
  // The list is emptied between the pass and the drain. The queued work must hold its own copy of
  // the event, because the store no longer has it when the work runs.
  hand_over({});
  app->drain_main_thread();
  EXPECT_EQ(app->take_log(), (Log{"notify title n|body n", emitted(e)}));
}

TEST(ScheduleStart, StartsOneDetachedThreadWithAnEmptySchedule) {
  auto app = std::make_shared<MemoryApp>();
  auto state = salvek::schedule::start_runtime_schedule(app);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(app->spawned.size(), 1u);
  EXPECT_EQ(app->log(), Log{"spawn_detached_thread"});
  // The result has two layers: whether the lock could be taken, and the answer found inside it.
  // Both are checked below.
  auto empty =
      state->schedule.with([](salvek::schedule::ScheduleData& d) { return d.events.empty() && d.fired.empty(); });
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value());
  // The app owns the kept body and the body holds the app, a cycle of shared pointers that would
  // outlive the test if it were not broken here.
  app->spawned.clear();  // the kept body holds the app
}

TEST(ScheduleSleep, UntilTheNextInstantNotFired) {
  using salvek::schedule::MAX_SCHEDULE_SLEEP_MS;
  using salvek::schedule::schedule_sleep_ms;
  using salvek::schedule::ScheduleData;
  const int64_t now = 1'750'000'000'000;
  struct Row {
    const char* what;
    ScheduleData data;
    int64_t wait;
  };
  // Each data entry lists the events first and the fired ids second. The wait is the distance to
  // the nearest start that is neither fired nor expired, 0 if such an event is already due, and at
  // most MAX_SCHEDULE_SLEEP_MS. The expired row started 200,000 ms ago, so its default window
  // closed 80,000 ms ago.
  const Row rows[] = {
      {"nothing listed", {}, MAX_SCHEDULE_SLEEP_MS},
      {"the nearest of three ahead",
       {{event("c", now + 9'000), event("a", now + 1'500), event("b", now + 4'000)}, {}},
       1'500},
      {"a fired event ahead is not waited for", {{event("a", now + 1'500), event("b", now + 4'000)}, {"a"}}, 4'000},
      {"one due and not fired: no sleep", {{event("a", now - 10), event("b", now + 4'000)}, {}}, 0},
      {"one due and fired", {{event("a", now - 10), event("b", now + 4'000)}, {"a"}}, 4'000},
      {"an expired one is not waited for", {{event("a", now - 200'000)}, {}}, MAX_SCHEDULE_SLEEP_MS},
      {"far ahead: the longest sleep", {{event("a", now + 5 * MAX_SCHEDULE_SLEEP_MS)}, {}}, MAX_SCHEDULE_SLEEP_MS},
      {"a millisecond ahead", {{event("a", now + 1)}, {}}, 1},
      {"at the end of time", {{event("a", kMax)}, {}}, MAX_SCHEDULE_SLEEP_MS},
  };
  for (const auto& r : rows) EXPECT_EQ(schedule_sleep_ms(r.data, now), r.wait) << r.what;
}

TEST(ScheduleSleep, AHandOverRingsTheSleepingThread) {
  auto state = salvek::schedule::new_runtime_schedule_state();
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{event("a", 0)}}));
  // The ring came before the sleep: the sleep ends at once, not after its hour.
  const auto start = std::chrono::steady_clock::now();
  // No instant is given, so only a ring can end this sleep before its upper bound. A ring sent
  // while nobody was sleeping must therefore be remembered, or a hand-over made just before the
  // sleep would go unnoticed.
  state->wakeup.sleep(std::nullopt, salvek::schedule::MAX_SCHEDULE_SLEEP_MS);
  // The steady clock measures the time, so a change of the wall clock cannot distort it; 30
  // seconds leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
