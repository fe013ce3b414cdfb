// What the widget and focus commands leave behind: window states and the final-pause record.
#include "focus/widget_commands.h"

#include <gtest/gtest.h>

#include "focus/final_pause.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"
#include "tests/support/dispatch_call.h"

namespace {

using salvek::focus::FinalPause;
using salvek::focus::FinalPauseState;
using salvek::shell::Json;
using salvek::shell::MemoryApp;
using salvek::shell::Result;

// The app and the test hold the same state object, so a test can set the lock or the record
// directly and see what a command wrote.
struct Fixture {
  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  std::shared_ptr<FinalPauseState> state = std::make_shared<FinalPauseState>(FinalPauseState{
      std::make_shared<salvek::shell::Guarded<FinalPause>>(), std::make_shared<std::atomic<bool>>(false)});

  Fixture() { app->manage_state(state); }

  // The last argument is the window the call comes from, which some commands take into account.
  Result<Json> call(const std::string& name, const std::string& body = "{}", const std::string& window = "main") {
    return salvek::testing::dispatch_call(app, name, body, window);
  }

  // Copies the record out while the guard is held, so the checks run on a fixed snapshot.
  FinalPause record() {
    auto r = state->final_pause->with([](FinalPause& p) { return p; });
    EXPECT_TRUE(r.ok());
    return r.value();
  }
};

TEST(WidgetCommands, PresentWidgetLeavesTheWindowShownOnTop) {
  Fixture f;
  auto ring = f.app->window("ring");
  for (bool was_visible : {false, true}) {
    // Resets the whole state, so the on-top flag left by the first pass cannot satisfy the second.
    ring->state = {};
    ring->state.visible = was_visible;
    ASSERT_TRUE(salvek::focus::present_widget(f.app, *ring).ok());
    EXPECT_TRUE(ring->state.visible);
    EXPECT_TRUE(ring->state.always_on_top);
  }
}

TEST(WidgetCommands, HideFinalPauseMarksThePauseDismissed) {
  {
    Fixture f;
    f.app->window("pause")->state.visible = true;
    // Here the call comes from the pause window with an empty body, below from main with "{}";
    // both are accepted.
    EXPECT_TRUE(f.call("hide_final_pause", "", "pause").ok());
    EXPECT_TRUE(f.record().dismissed);
    EXPECT_FALSE(f.app->window("pause")->state.visible);
  }
  {
    Fixture f;  // no pause window: still dismissed, no error
    f.app->remove_window("pause");
    EXPECT_TRUE(f.call("hide_final_pause").ok());
    EXPECT_TRUE(f.record().dismissed);
  }
  {
    Fixture f;  // the hide fails: its text, and the mark stays
    f.app->window("pause")->state.visible = true;
    // Failures are keyed by window label and operation, so only the hide of this window fails.
    f.app->fail = {"pause.hide"};
    auto reply = f.call("hide_final_pause");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "hide failed");
    // A failed hide does not take the mark back: the pause counts as dismissed while its window is
    // still on screen.
    EXPECT_TRUE(f.record().dismissed);
    EXPECT_TRUE(f.app->window("pause")->state.visible);
  }
}

TEST(WidgetCommands, EndFocusModeUnderTheLockLeavesMainAsTheFinalFocusSetIt) {
  Fixture f;
  ASSERT_TRUE(f.call("start_focus_mode").ok());
  auto main = f.app->window("main");
  EXPECT_TRUE(main->state.visible && main->state.always_on_top && main->state.fullscreen && main->state.focused);

  // With the lock set the command still reports success but leaves main full screen and on top.
  f.state->focus_lock->store(true);
  EXPECT_TRUE(f.call("end_focus_mode").ok());
  EXPECT_TRUE(main->state.fullscreen && main->state.always_on_top);

  // The same call with the lock clear takes both flags away and keeps the window visible.
  f.state->focus_lock->store(false);
  EXPECT_TRUE(f.call("end_focus_mode").ok());
  EXPECT_FALSE(main->state.fullscreen || main->state.always_on_top);
  EXPECT_TRUE(main->state.visible);
}

TEST(WidgetCommands, RefusedFinalFocusSyncChangesNothing) {
  Fixture f;
  ASSERT_TRUE(f.state->final_pause
                  ->with([](FinalPause& p) {
                    // Values that differ from the defaults and from both requests, so even a
                    // partial write would show.
                    p.end_ms = 5000;
                    p.pause_until_ms = 4000;
                    p.dismissed = true;
                  })
                  .ok());
  for (const char* window : {"pause", "ring"}) {
    // Two refusals in each pass: a plain request from a window other than main, then one from main
    // itself whose endMs is written as 1e3.
    EXPECT_FALSE(f.call("sync_final_focus", R"({"endMs":0,"pauseUntilMs":0})", window).ok());
    EXPECT_FALSE(f.call("sync_final_focus", R"({"endMs":1e3,"pauseUntilMs":0})", "main").ok());
    const FinalPause p = f.record();
    EXPECT_EQ(p.end_ms, 5000);
    EXPECT_EQ(p.pause_until_ms, 4000);
    EXPECT_TRUE(p.dismissed);
  }
  // The log is not emptied in between, so this covers all four refused calls.
  EXPECT_TRUE(f.app->log().empty());
}

}  // namespace
