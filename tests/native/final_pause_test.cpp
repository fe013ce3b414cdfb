// The final focus on the in-memory shell with a fake clock: the phase rule, the limits on what a page
// may ask for, every transition with its window sequence, the failed apply and its retry, the commands
// and a main page that is lost while the desktop is held.
#include "focus/final_pause.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/memory/shell.h"
#include "tests/support/application_app.h"
#include "tests/support/dispatch_call.h"

namespace {

using salvek::focus::FinalFocusInstants;
using salvek::focus::FinalPause;
using salvek::focus::FinalPausePhase;
using salvek::focus::FinalPauseState;
using salvek::shell::Json;
using salvek::shell::MemoryApp;
using salvek::shell::Result;
using Log = std::vector<std::string>;

constexpr int64_t kT = 1'750'000'000'000;  // a wall-clock instant
constexpr int64_t kHour = 3'600'000;
const char* const kPoisoned = "poisoned lock: another task failed inside";

// The calls that begin a hold, in order: what stands beside the main window is hidden first, then
// the main window is shown, raised and focused. MissingWindows cuts off the six hides by position,
// so a hide added here has to change that offset too.
const Log kToFocus = {"pause.hide",
                      "ring.hide",
                      "strict.hide",
                      "checkpoint.hide",
                      "coaching.hide",
                      "go-hint.hide",
                      "main.show",
                      "main.unminimize",
                      "main.set_always_on_top true",
                      "main.set_fullscreen true",
                      "main.set_focus"};
// The main window gives up full screen and its place on top before it is hidden, and the pause
// window comes last. Tests that expect no pause window rely on that last place.
const Log kToPaused = {"main.set_fullscreen false", "main.set_always_on_top false", "main.hide", "pause.show"};
const Log kToIdle = {"pause.hide", "main.set_fullscreen false", "main.set_always_on_top false", "main.show"};

// One application with its final focus state and a clock that moves only when a test sets it. The
// helpers finish the main thread's queued work before they return, so a check straight after them
// sees the applied windows and not a pending task.
struct Focus {
  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  FinalPauseState state = salvek::focus::new_final_pause_state();

  Focus() {
    // The managed copy and the member point to the same record and lock flag, so commands sent
    // through the app and passes given the member work on one state.
    app->manage_state(std::make_shared<FinalPauseState>(state));
    app->now_ms = kT;
  }

  // The window argument is the label of the page that sends the command. It matters because some
  // commands answer only to the main window.
  Result<Json> call(const std::string& name, const std::string& body = "{}", const std::string& window = "main") {
    return salvek::testing::dispatch_call(app, name, body, window, /*drain_main_thread=*/true);
  }
  Result<Json> sync(int64_t end, int64_t pause) {
    return call("sync_final_focus",
                R"({"endMs":)" + std::to_string(end) + R"(,"pauseUntilMs":)" + std::to_string(pause) + "}");
  }
  // One watcher pass at `now`, with the main thread's work done.
  void pass_at(int64_t now) {
    // The clock has to move before the pass reads it. It also stays there, so a later sync in the
    // same test is judged at this instant and not at kT.
    app->now_ms = now;
    salvek::focus::run_final_focus_pass(app, state);
    app->drain_main_thread();
  }
  // This is a copy taken under the lock, so it does not follow later changes and has to be fetched
  // again after each step.
  FinalPause record() {
    return state.final_pause->with([](FinalPause& p) { return p; }).value();
  }
  bool locked() const { return state.focus_lock->load(); }
};

TEST(FinalPausePhase, FromTheClockAndTheTwoInstants) {
  struct Row {
    int64_t now, end, pause;
    FinalPausePhase phase;
  };
  // Both instants count only while they lie strictly after now, and the end is decided first. With
  // now at kT and the end at kT + 10, an unlock until kT is already over, while one until kT + 1
  // is still a pause. The last row puts the instants at both limits of the type, where subtracting
  // now from the smaller one would overflow.
  const Row rows[] = {
      {kT, 0, 0, FinalPausePhase::Idle},
      {kT, 0, kT + 10, FinalPausePhase::Idle},  // no end: idle whatever the unlock says
      {kT, kT, 0, FinalPausePhase::Idle},       // at the end
      {kT, kT - 1, kT + 5, FinalPausePhase::Idle},
      {kT, kT + 1, 0, FinalPausePhase::FinalFocus},
      {kT, kT + 10, kT, FinalPausePhase::FinalFocus},  // at the unlock's end
      {kT, kT + 10, kT + 1, FinalPausePhase::Paused},
      {kT, kT + 10, kT + 10, FinalPausePhase::Paused},  // unlock to the very end
      {0, 1, 0, FinalPausePhase::FinalFocus},           // a clock before 1970 reads 0
      {0, 0, 0, FinalPausePhase::Idle},
      {kT, INT64_MAX, INT64_MIN, FinalPausePhase::FinalFocus},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.now) + " " + std::to_string(r.end) + " " + std::to_string(r.pause));
    EXPECT_EQ(salvek::focus::final_pause_phase(r.now, r.end, r.pause), r.phase);
  }
}

TEST(FinalPauseWatch, OnlyWhileHeldOrStillToApply) {
  struct Row {
    const char* what;
    FinalPause p;
    bool watched;
  };
  const auto with = [](int64_t end, int64_t pause, FinalPausePhase phase) {
    FinalPause p;
    p.end_ms = end;
    p.pause_until_ms = pause;
    p.phase = phase;
    return p;
  };
  // A record can be left alone only when idle is both what the clock says and what was applied. An
  // end at kT - 1 needs no pass once the phase is Idle, but still needs one while the phase is
  // FinalFocus, because the windows have yet to be released.
  const Row rows[] = {
      {"nothing held", with(0, 0, FinalPausePhase::Idle), false},
      {"a session over, idle applied", with(kT - 1, 0, FinalPausePhase::Idle), false},
      {"a session over, not yet released", with(kT - 1, 0, FinalPausePhase::FinalFocus), true},
      {"a session running", with(kT + kHour, 0, FinalPausePhase::FinalFocus), true},
      {"a session handed over, not yet applied", with(kT + kHour, 0, FinalPausePhase::Idle), true},
      {"an unlock running", with(kT + kHour, kT + 60'000, FinalPausePhase::Paused), true},
      {"an apply that failed", with(0, 0, FinalPausePhase::Unapplied), true},
  };
  for (const auto& r : rows) EXPECT_EQ(salvek::focus::final_pause_watched(r.p, kT), r.watched) << r.what;
}

TEST(FinalPauseLimits, WhatASyncStores) {
  using salvek::focus::kMaxSessionAheadMs;
  using salvek::focus::kMaxUnlockAheadMs;
  struct Row {
    const char* what;
    int64_t end, pause;
    // The record as it stood before the request. The short literals below fill end_ms first and
    // pause_until_ms second.
    FinalPause stored;
    FinalFocusInstants expected;
  };
  const FinalPause none{};
  // An unlock never outlasts its session: 90 seconds asked with an end in 60 becomes 60. A request
  // past a limit is cut to the limit, or to the stored instant when that is still ahead. So an
  // unlock asked for an hour, with one stored at kT + 100'000, stays at kT + 100'000, while a
  // request within the limits is taken as it is, even if shorter.
  const Row rows[] = {
      {"negative end and a pause", -5, 10, none, {0, 0}},
      {"both zero", 0, 0, none, {0, 0}},
      {"pause cut to the end", kT + 60'000, kT + 90'000, none, {kT + 60'000, kT + 60'000}},
      {"negative pause", kT + 60'000, -3, none, {kT + 60'000, 0}},
      {"end in the past is kept (idle)", kT - 5, 0, none, {kT - 5, 0}},
      {"end exactly six hours ahead", kT + kMaxSessionAheadMs, 0, none, {kT + kMaxSessionAheadMs, 0}},
      {"end a year ahead", kT + 365 * 24 * kHour, 0, none, {kT + kMaxSessionAheadMs, 0}},
      {"end at the largest instant", INT64_MAX, INT64_MAX, none, {kT + kMaxSessionAheadMs, kT + kMaxUnlockAheadMs}},
      {"unlock exactly 5:10 ahead", kT + kHour, kT + kMaxUnlockAheadMs, none, {kT + kHour, kT + kMaxUnlockAheadMs}},
      {"unlock an hour ahead", kT + 2 * kHour, kT + kHour, none, {kT + 2 * kHour, kT + kMaxUnlockAheadMs}},
      // A resend of an over-long request must not move a running hold or unlock later.
      {"over-long resend keeps the stored end", INT64_MAX, 0, FinalPause{kT + kHour, 0}, {kT + kHour, 0}},
      {"over-long resend keeps the stored unlock",
       kT + kHour,
       kT + kHour,
       FinalPause{kT + kHour, kT + 100'000},
       {kT + kHour, kT + 100'000}},
      {"a stored instant in the past gives way to the limit",
       INT64_MAX,
       0,
       FinalPause{kT - 1, 0},
       {kT + kMaxSessionAheadMs, 0}},
      {"a shorter request still shortens",
       kT + 1000,
       kT + 500,
       FinalPause{kT + kHour, kT + 100'000},
       {kT + 1000, kT + 500}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const auto got = salvek::focus::clamp_final_focus_request(r.end, r.pause, kT, r.stored);
    EXPECT_EQ(got.end_ms, r.expected.end_ms);
    EXPECT_EQ(got.pause_until_ms, r.expected.pause_until_ms);
  }
}

TEST(FinalPauseMachine, ASessionWithAnUnlockAndItsEnd) {
  Focus f;
  f.pass_at(kT);  // idle at start: nothing to do
  // take_log empties the log as it returns it, so each check in these tests sees only the calls
  // made since the one before.
  EXPECT_TRUE(f.app->take_log().empty());

  ASSERT_TRUE(f.sync(kT + 20'000, 0).ok());
  EXPECT_EQ(f.app->take_log(), kToFocus);
  EXPECT_TRUE(f.locked());
  EXPECT_EQ(f.record().phase, FinalPausePhase::FinalFocus);
  auto main = f.app->window("main");
  EXPECT_TRUE(main->state.visible && main->state.fullscreen && main->state.always_on_top && main->state.focused);

  ASSERT_TRUE(f.sync(kT + 20'000, 0).ok());  // the same again: applied already
  // The clock has moved, but the phase it gives is the one already applied, so neither the
  // repeated request nor the pass touches a window.
  f.pass_at(kT + 100);
  EXPECT_TRUE(f.app->take_log().empty());

  ASSERT_TRUE(f.sync(kT + 20'000, kT + 8'100).ok());  // unlock
  EXPECT_EQ(f.app->take_log(), kToPaused);
  EXPECT_FALSE(f.locked());
  EXPECT_FALSE(main->state.visible || main->state.fullscreen);

  // The unlock still holds one millisecond before its instant and is over at the instant itself,
  // the same strict comparison as in the phase table.
  f.pass_at(kT + 8'099);
  EXPECT_TRUE(f.app->take_log().empty());
  f.pass_at(kT + 8'100);  // the unlock runs out
  EXPECT_EQ(f.app->take_log(), kToFocus);
  EXPECT_TRUE(f.locked());

  f.pass_at(kT + 20'000);  // the session ends
  EXPECT_EQ(f.app->take_log(), kToIdle);
  EXPECT_FALSE(f.locked());
  // Applying idle also sets both instants to zero, so no finished session stays in the record.
  const FinalPause p = f.record();
  EXPECT_EQ(p.phase, FinalPausePhase::Idle);
  EXPECT_EQ(p.end_ms, 0);
  EXPECT_EQ(p.pause_until_ms, 0);
  EXPECT_TRUE(main->state.visible);
  EXPECT_FALSE(main->state.fullscreen || main->state.always_on_top);
}

TEST(FinalPauseMachine, UnlockToTheEndGoesStraightToIdle) {
  Focus f;
  // Both instants run out together. The end is decided first, so the pass goes from the pause
  // straight to idle and never takes the screen for a session that is over.
  ASSERT_TRUE(f.sync(kT + 5'000, kT + 5'000).ok());
  EXPECT_EQ(f.app->take_log(), kToPaused);
  f.pass_at(kT + 5'000);
  EXPECT_EQ(f.app->take_log(), kToIdle);
}

TEST(FinalPauseMachine, InstantsInThePastWhileIdleAreKeptUntilAnApply) {
  Focus f;
  // The clock gives idle and idle is what was applied, so no apply runs, and the apply is what
  // would have cleared the two instants.
  ASSERT_TRUE(f.sync(kT - 10, kT - 20).ok());
  EXPECT_TRUE(f.app->take_log().empty());
  EXPECT_EQ(f.record().end_ms, kT - 10);
  EXPECT_EQ(f.record().pause_until_ms, kT - 20);
}

TEST(FinalPauseMachine, ADismissedPauseStaysHiddenUntilTheUnlockChanges) {
  Focus f;
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());
  EXPECT_EQ(f.app->take_log(), kToPaused);
  ASSERT_TRUE(f.call("hide_final_pause", "{}", "pause").ok());
  EXPECT_TRUE(f.record().dismissed);

  // The mark belongs to one unlock instant. Sending the same instant again, as a page may do at
  // any time, must not bring back a pause the user has closed.
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());  // the same unlock again
  EXPECT_TRUE(f.record().dismissed);
  f.app->take_log();

  // Paused applied again (as after a failed apply): the dismissed pause stays hidden.
  ASSERT_TRUE(f.state.final_pause->with([](FinalPause& p) { p.phase = FinalPausePhase::Unapplied; }).ok());
  // Unapplied equals none of the phases the clock can give, so this pass has to apply the pause
  // again. The steps are those of kToPaused without the final pause.show.
  f.pass_at(kT + 1);
  EXPECT_EQ(f.app->take_log(), (Log{"main.set_fullscreen false", "main.set_always_on_top false", "main.hide"}));

  // Back to the prayer screen, then a new unlock: the mark is cleared and the pause shows.
  ASSERT_TRUE(f.sync(kT + kHour, 0).ok());
  f.app->take_log();
  ASSERT_TRUE(f.sync(kT + kHour, kT + 70'000).ok());
  EXPECT_FALSE(f.record().dismissed);
  EXPECT_EQ(f.app->take_log(), kToPaused);
}

TEST(FinalPauseMachine, AFailedApplyIsRetriedOnEveryPass) {
  Focus f;
  // Calls named in this list fail until it is cleared. This one fails halfway through the
  // sequence, after the hides and the main window's show.
  f.app->fail = {"main.set_fullscreen"};
  testing::internal::CaptureStderr();
  // The reply covers only storing the request and posting the apply. A window step that fails
  // later shows in stderr and in the phase, not in the reply.
  ASSERT_TRUE(f.sync(kT + kHour, 0).ok());  // the apply fails later, on the main thread
  f.pass_at(kT + 500);
  const std::string err = testing::internal::GetCapturedStderr();
  // One line comes from the apply the sync posted and one from the pass that tried again.
  EXPECT_EQ(err, "final focus: set_fullscreen failed\nfinal focus: set_fullscreen failed\n");
  EXPECT_EQ(f.record().phase, FinalPausePhase::Unapplied);
  EXPECT_TRUE(f.locked()) << "the lock is set before any window changes";
  f.app->take_log();

  f.app->fail.clear();
  // A retry starts from the first step instead of resuming at the failed one, so the whole
  // sequence is expected. Once it succeeds, the next pass does nothing.
  f.pass_at(kT + 1000);
  EXPECT_EQ(f.app->take_log(), kToFocus);
  EXPECT_EQ(f.record().phase, FinalPausePhase::FinalFocus);
  f.pass_at(kT + 1500);
  EXPECT_TRUE(f.app->take_log().empty());
}

TEST(FinalPauseMachine, MissingWindows) {
  {
    Focus f;  // no main: every pass says so and tries again
    // The main window is the one window an apply cannot do without. Its absence leaves the phase
    // Unapplied, while the absence of the others, below, only drops their steps.
    f.app->remove_window("main");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(f.sync(kT + kHour, 0).ok());
    f.pass_at(kT + 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "final focus: main window not found\nfinal focus: main window not found\n");
    EXPECT_EQ(f.record().phase, FinalPausePhase::Unapplied);
  }
  {
    Focus f;  // no pause window and no widgets: the main window's steps still run
    for (const char* label : {"pause", "ring", "strict", "checkpoint", "coaching", "go-hint"}) {
      f.app->remove_window(label);
    }
    ASSERT_TRUE(f.sync(kT + kHour, 0).ok());
    // Skipping six entries leaves the steps from main.show to main.set_focus. In the same way, the
    // pause sequence below loses only its last entry, pause.show.
    EXPECT_EQ(f.app->take_log(), (Log{kToFocus.begin() + 6, kToFocus.end()}));
    ASSERT_TRUE(f.sync(kT + kHour, kT + 1000).ok());
    EXPECT_EQ(f.app->take_log(), (Log{kToPaused.begin(), kToPaused.end() - 1}));
    EXPECT_EQ(f.record().phase, FinalPausePhase::Paused);
  }
  {
    Focus f;  // hides that fail do not matter
    f.app->fail = {"ring.hide", "pause.hide"};
    ASSERT_TRUE(f.sync(kT + kHour, 0).ok());
    EXPECT_EQ(f.record().phase, FinalPausePhase::FinalFocus);
  }
}

TEST(FinalPauseMachine, PoisonedLockAndAClosedLoop) {
  {
    Focus f;
    f.state.final_pause->poison();
    for (const char* name : {"sync_final_focus", "get_final_pause", "return_final_pause", "hide_final_pause"}) {
      SCOPED_TRACE(name);
      // One body serves all four commands: it is valid for the sync, and the other three also get
      // as far as the lock and report its error.
      auto reply = f.call(name, R"({"endMs":1,"pauseUntilMs":0})");
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error(), kPoisoned);
    }
    EXPECT_EQ(salvek::focus::request_final_pause_sync(f.app, f.state).error(), kPoisoned);
    EXPECT_TRUE(f.app->take_log().empty());
  }
  {
    Focus f;  // the post fails: the reply says so, and the next pass posts again
    // The instants are stored before the apply is posted, so the failed post loses nothing. The
    // later pass finds a running session with idle still applied and posts the apply itself, with
    // no second request from the page.
    f.app->fail = {"run_on_main_thread"};
    auto reply = f.sync(kT + kHour, 0);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "the event loop is closed");
    f.app->fail.clear();
    f.pass_at(kT + 1);
    EXPECT_EQ(f.app->take_log(), kToFocus);
  }
}

TEST(FinalPauseMachine, QueuedAppliesForOneChangeRunOnce) {
  Focus f;
  // The record is changed directly because the sync helper would run each apply before the next
  // could be queued. Here two tasks wait together; the first applies the phase, and the second
  // finds it applied and makes no window call.
  ASSERT_TRUE(f.state.final_pause->with([](FinalPause& p) { p.end_ms = kT + kHour; }).ok());
  ASSERT_TRUE(salvek::focus::request_final_pause_sync(f.app, f.state).ok());
  ASSERT_TRUE(salvek::focus::request_final_pause_sync(f.app, f.state).ok());
  EXPECT_EQ(f.app->drain_main_thread(), 2u);
  EXPECT_EQ(f.app->take_log(), kToFocus);
}

TEST(FinalPauseHold, NothingShowsBesideTheScreenWhoeverAsksAndTheLastAskedShowsOnceAtItsEnd) {
  struct Ask {
    const char* name;
    const char* body;
    const char* window;
  };
  const Ask asks[] = {
      {"set_reminder_widget", R"({"variant":"ring","visible":true})", "ring"},
      {"show_strict_widget", "{}", "strict"},
      {"set_ring_checkpoint", R"({"visible":true})", "ring"},
      {"set_go_hint", R"({"visible":true,"progress":0.5,"message":"m"})", "ring"},
      {"set_coaching_bubble", R"({"variant":"ring","visible":true})", "ring"},
  };
  const char* const beside[] = {"ring", "strict", "checkpoint", "go-hint", "coaching", "pause"};
  // The hold ends with the session or with an unlock.
  for (const bool unlock : {false, true}) {
    SCOPED_TRACE(unlock ? "unlock" : "session end");
    Focus f;
    ASSERT_TRUE(f.sync(kT + 20'000, 0).ok());
    ASSERT_TRUE(f.locked());
    f.app->take_log();
    // Each command must succeed although its window stays hidden: the request is remembered for
    // the end of the hold and not refused.
    for (const auto& ask : asks) ASSERT_TRUE(f.call(ask.name, ask.body, ask.window).ok()) << ask.name;
    f.pass_at(kT + 1'000);
    for (const char* label : beside) EXPECT_FALSE(f.app->window(label)->state.visible) << label;
    EXPECT_THAT(f.app->take_log(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".show"))));
    // The classic widget is no longer asked for before the end: it does not come.
    ASSERT_TRUE(f.call("hide_strict_widget", "{}", "strict").ok());

    if (unlock) {
      ASSERT_TRUE(f.sync(kT + 20'000, kT + 5'000).ok());
    } else {
      // At this instant the session itself ends, while the other branch releases the same hold by
      // an unlock with the session still running. The checks after it are the same for both.
      f.pass_at(kT + 20'000);
    }
    for (const char* label : {"ring", "checkpoint", "go-hint", "coaching"})
      EXPECT_TRUE(f.app->window(label)->state.visible) << label;
    EXPECT_FALSE(f.app->window("strict")->state.visible);
    // The change of phase shows the main or the pause window too, so those lines are left out.
    // What remains must hold each remembered window once, without the strict one that was
    // withdrawn.
    Log shows;
    for (const auto& line : f.app->take_log())
      if (line.ends_with(".show") && !line.starts_with("main.") && !line.starts_with("pause.")) shows.push_back(line);
    EXPECT_EQ(shows, (Log{"ring.show", "checkpoint.show", "go-hint.show", "coaching.show"}));

    // Once: a later change of phase brings none of them again.
    for (const char* label : beside) f.app->window(label)->state.visible = false;
    // After an unlock a second hold begins and ends, so requests that were not forgotten at the
    // first release would show their windows again here. After a session's end there is no hold
    // left, and one later pass is enough.
    if (unlock) {
      f.pass_at(kT + 5'000);   // the unlock runs out: held again
      f.pass_at(kT + 20'000);  // the session ends
    } else {
      f.pass_at(kT + 21'000);
    }
    for (const char* label : {"ring", "checkpoint", "go-hint", "coaching"})
      EXPECT_FALSE(f.app->window(label)->state.visible) << label;
  }
}

TEST(FinalPauseHold, WhatStoodBesideTheScreenComesBackAtItsEndUnlessItsPageWithdrewIt) {
  Focus f;
  // The windows are made visible directly, with no command, so what comes back later can only rest
  // on what the hold found visible when it began.
  for (const char* label : {"ring", "checkpoint", "coaching"}) f.app->window(label)->state.visible = true;
  ASSERT_TRUE(f.sync(kT + 20'000, 0).ok());
  for (const char* label : {"ring", "checkpoint", "coaching"}) EXPECT_FALSE(f.app->window(label)->state.visible);
  // The bubble's text ran out meanwhile; the checkpoint's page still wants it.
  ASSERT_TRUE(f.call("set_coaching_bubble", R"({"variant":"ring","visible":false})", "coaching").ok());
  // The ring and the checkpoint sent nothing during the hold and return as they were. The coaching
  // bubble was visible too, but its page's later request to hide it outweighs that.
  f.pass_at(kT + 20'000);
  EXPECT_TRUE(f.app->window("ring")->state.visible);
  EXPECT_TRUE(f.app->window("checkpoint")->state.visible);
  EXPECT_FALSE(f.app->window("coaching")->state.visible);
}

TEST(FinalPauseCommands, SyncIsForTheMainWindowOnly) {
  Focus f;
  // The last label differs from the real one only in its capital letter, so the comparison has to
  // be exact.
  for (const char* window : {"pause", "ring", "Main"}) {
    auto reply = f.call("sync_final_focus", R"({"endMs":1,"pauseUntilMs":0})", window);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "This command is restricted to the main window");
  }
  // The refusal comes before anything is stored: an end of 1 in the record would mean the
  // arguments were taken first.
  EXPECT_EQ(f.record().end_ms, 0);
  EXPECT_TRUE(f.app->take_log().empty());
}

TEST(FinalPauseCommands, GetFinalPauseFollowsTheClock) {
  Focus f;
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());
  auto reply = f.call("get_final_pause", "{}", "pause");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value().dump(), R"({"active":true,"endMs":)" + std::to_string(kT + kHour) + R"(,"pauseUntilMs":)" +
                                      std::to_string(kT + 60'000) + "}");
  // Only the clock moves and no pass runs, so the applied phase is still Paused. The answer is
  // worked out from the instants at the time of the call, and at the unlock's own end it is
  // already inactive.
  f.app->now_ms = kT + 60'000;  // the unlock is over, before any apply
  EXPECT_FALSE(f.call("get_final_pause", "{}", "ring").value()["active"].get<bool>());
  f.pass_at(kT + kHour);
  EXPECT_EQ(f.call("get_final_pause").value().dump(), R"({"active":false,"endMs":0,"pauseUntilMs":0})");
  // The instants are written as given, a negative one included, with the keys in a fixed order.
  EXPECT_EQ(salvek::focus::serialize_final_pause_status(true, -1, 2), R"({"active":true,"endMs":-1,"pauseUntilMs":2})");
  EXPECT_EQ(salvek::focus::serialize_final_pause_returned(7), R"({"atMs":7})");
}

TEST(FinalPauseCommands, ReturnEndsARunningUnlockAndTellsMainOnly) {
  Focus f;
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());
  f.app->take_log();

  f.app->now_ms = kT + 1000;
  ASSERT_TRUE(f.call("return_final_pause", "{}", "pause").ok());
  // The main page is told before any window changes, and the instant it gets is the clock at the
  // call, kT + 1000, not the planned end of the unlock.
  Log expected = {"emit_to main final-pause-returned {\"atMs\":" + std::to_string(kT + 1000) + "}"};
  expected.insert(expected.end(), kToFocus.begin(), kToFocus.end());
  EXPECT_EQ(f.app->take_log(), expected);
  // Only the unlock is cleared. The end stays, which is why the next phase is the hold and not
  // idle.
  EXPECT_EQ(f.record().pause_until_ms, 0);
  EXPECT_EQ(f.record().end_ms, kT + kHour);

  // With no unlock running the command still succeeds, but it sends no event, so a second press
  // cannot report a second return.
  ASSERT_TRUE(f.call("return_final_pause", "{}", "pause").ok());  // nothing runs now
  EXPECT_TRUE(f.app->take_log().empty());

  ASSERT_TRUE(f.sync(kT + kHour, kT + 5000).ok());
  f.app->take_log();
  // The unlock counts as over at its own instant, so the command leaves the record as it is and
  // moves no window. Taking the screen back is left to the next pass.
  f.app->now_ms = kT + 5000;  // exactly at the unlock's end: nothing to end
  ASSERT_TRUE(f.call("return_final_pause", "{}", "pause").ok());
  EXPECT_TRUE(f.app->take_log().empty());
  EXPECT_EQ(f.record().pause_until_ms, kT + 5000);
}

TEST(FinalPauseCommands, AReturnThatCannotBeToldLeavesTheUnlock) {
  Focus f;
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());
  f.app->take_log();
  // Telling the main page comes before the change to the record. When it fails, the unlock runs on
  // as before and the pass below keeps the desktop free.
  f.app->fail = {"emit_to_window"};
  auto reply = f.call("return_final_pause", "{}", "pause");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "emit failed");
  EXPECT_EQ(f.record().pause_until_ms, kT + 60'000);
  EXPECT_EQ(f.record().phase, FinalPausePhase::Paused);
  f.pass_at(kT + 1);
  EXPECT_FALSE(f.locked());

  f.app->fail.clear();  // pressed again, it works
  ASSERT_TRUE(f.call("return_final_pause", "{}", "pause").ok());
  EXPECT_EQ(f.record().pause_until_ms, 0);
  EXPECT_TRUE(f.locked());
}

TEST(FinalPauseCommands, ARefusedSyncChangesNothing) {
  Focus f;
  ASSERT_TRUE(f.sync(kT + kHour, kT + 60'000).ok());
  // The dismissed mark is set first because a sync that stored a different unlock would clear it.
  // Its survival below shows that none of the refused bodies reached the record.
  ASSERT_TRUE(f.call("hide_final_pause", "{}", "pause").ok());
  f.app->take_log();
  // Both fields are required and must be whole numbers: 0.0 is refused although its value is zero,
  // and so are a number in quotes, a null, an array in place of the object and text that does not
  // parse.
  for (const char* body : {R"({"endMs":0})", R"({"endMs":0,"pauseUntilMs":0.0})", R"({"endMs":"0","pauseUntilMs":0})",
                           R"({"endMs":null,"pauseUntilMs":0})", R"([0,0])", "not json"}) {
    SCOPED_TRACE(body);
    auto reply = f.call("sync_final_focus", body);
    ASSERT_FALSE(reply.ok());
    EXPECT_THAT(reply.error(), testing::StartsWith("invalid args `"));
  }
  const FinalPause p = f.record();
  EXPECT_EQ(p.end_ms, kT + kHour);
  EXPECT_EQ(p.pause_until_ms, kT + 60'000);
  EXPECT_TRUE(p.dismissed);
  EXPECT_TRUE(f.app->take_log().empty());
}

// The held desktop follows the main page, on the steady clock whatever the wall clock does: a page lost
// while held has the grace to come back, and a page that loaded has the grace to state what it holds.
TEST(FinalPauseRecovery, TheHoldFollowsTheMainPageOnTheSteadyClock) {
  using salvek::focus::kMainPageGraceMs;
  using salvek::focus::on_main_page_loaded;
  using salvek::focus::on_main_page_lost;
  constexpr int64_t kS = 7'000'000;  // a steady-clock reading
  // The wall clock stands still, steps back an hour or forward an hour between the loss and the passes.
  for (const int64_t wall_step : {int64_t{0}, -kHour, kHour / 2}) {
    SCOPED_TRACE(wall_step);
    {
      Focus f;  // not held: a loss starts no grace
      // The steady clock is set apart from now_ms, and these cases move it by hand. The grace is
      // measured on it alone, while the session's end is still read from the wall clock.
      f.app->steady_now_ms = kS;
      on_main_page_lost(f.app);
      EXPECT_FALSE(f.record().main_page_lost_at.has_value());
      EXPECT_TRUE(f.app->take_log().empty());
    }
    {
      Focus f;  // held, the page comes back and re-asserts the hold: kept
      // The end lies two hours ahead, so the session is still running even when the wall clock
      // jumps half an hour forward. A release in these cases can therefore come only from the
      // grace.
      ASSERT_TRUE(f.sync(kT + 2 * kHour, 0).ok());
      f.app->take_log();
      f.app->steady_now_ms = kS;
      on_main_page_lost(f.app);
      on_main_page_lost(f.app);  // a second report keeps the first instant
      EXPECT_EQ(f.record().main_page_lost_at, kS);
      // One millisecond short of the grace, counted from the first report of the loss.
      f.app->steady_now_ms = kS + kMainPageGraceMs - 1;
      f.pass_at(kT + wall_step);
      EXPECT_TRUE(f.locked());
      on_main_page_loaded(f.app);
      // The load ends the wait for the page and begins the wait for its statement, and this sync
      // is that statement. Without it the pass three graces later would release the hold. The
      // phase does not change, so no window is touched.
      ASSERT_TRUE(f.sync(kT + 2 * kHour, 0).ok());
      f.app->steady_now_ms = kS + 3 * kMainPageGraceMs;
      f.pass_at(kT + wall_step);
      EXPECT_TRUE(f.app->take_log().empty());
      EXPECT_TRUE(f.locked());
      EXPECT_EQ(f.record().end_ms, kT + 2 * kHour);
    }
    {
      Focus f;  // held, the page stays lost: released at the grace's end exactly
      ASSERT_TRUE(f.sync(kT + 2 * kHour, 0).ok());
      f.app->take_log();
      // The two kinds of release make the same window calls and are told apart only by their
      // message, so stderr is captured before the passes.
      testing::internal::CaptureStderr();
      f.app->steady_now_ms = kS;
      on_main_page_lost(f.app);
      f.app->steady_now_ms = kS + kMainPageGraceMs - 1;
      f.pass_at(kT + wall_step);
      EXPECT_TRUE(f.app->take_log().empty());
      // The grace is over at its last millisecond exactly. The release clears the instants as the
      // end of a session does, although two hours were left, so a later pass does not take the
      // screen again.
      f.app->steady_now_ms = kS + kMainPageGraceMs;
      f.pass_at(kT + wall_step);
      EXPECT_NE(testing::internal::GetCapturedStderr().find("did not come back"), std::string::npos);
      EXPECT_EQ(f.app->take_log(), kToIdle);
      EXPECT_FALSE(f.locked());
      EXPECT_EQ(f.record().end_ms, 0);
      EXPECT_FALSE(f.record().main_page_lost_at.has_value());
    }
    {
      Focus f;  // held, the page loaded and stays silent (a preview it no longer runs): released
      ASSERT_TRUE(f.sync(kT + 2 * kHour, 0).ok());
      f.app->take_log();
      testing::internal::CaptureStderr();
      f.app->steady_now_ms = kS;
      on_main_page_lost(f.app);
      f.app->steady_now_ms = kS + 2'000;
      on_main_page_loaded(f.app);
      // The load starts a new grace at kS + 2'000. This pass is already more than one grace after
      // the loss, by 1'999 milliseconds, and the hold still stands because the loss no longer
      // counts.
      f.app->steady_now_ms = kS + 2'000 + kMainPageGraceMs - 1;
      f.pass_at(kT + wall_step);
      EXPECT_TRUE(f.locked());
      f.app->steady_now_ms = kS + 2'000 + kMainPageGraceMs;
      f.pass_at(kT + wall_step);
      EXPECT_NE(testing::internal::GetCapturedStderr().find("holds no screen"), std::string::npos);
      EXPECT_EQ(f.app->take_log(), kToIdle);
      EXPECT_FALSE(f.locked());
    }
  }
  {
    Focus f;  // the reloaded page states that it holds nothing: let go at once, before any grace
    ASSERT_TRUE(f.sync(kT + 2 * kHour, 0).ok());
    f.app->take_log();
    f.app->steady_now_ms = kS;
    on_main_page_loaded(f.app);
    // Zero for both instants is a statement too. It gives idle at once and also clears the load's
    // instant, so no grace is left running afterwards.
    ASSERT_TRUE(f.sync(0, 0).ok());
    EXPECT_EQ(f.app->take_log(), kToIdle);
    EXPECT_FALSE(f.locked());
    EXPECT_FALSE(f.record().main_page_loaded_at.has_value());
  }
}

}  // namespace
