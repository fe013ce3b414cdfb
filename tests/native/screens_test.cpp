// Windows on changing screens (in-memory shell): the rule that a window keeps its place only while it
// lies wholly on one monitor's work area, the placement again after a screen change and at each show,
// the prayer screen on the user's monitor, and the main page's liveness while the desktop is held.
#include <gtest/gtest.h>

#include "focus/final_pause.h"
#include "focus/placement.h"
#include "focus/widget_commands.h"
#include "frame/page_liveness.h"
#include "frame/page_recovery.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using salvek::shell::MemoryApp;
using salvek::shell::Monitor;
using salvek::shell::PhysicalPosition;
using salvek::shell::PhysicalRect;
using salvek::shell::PhysicalSize;

Monitor monitor(const std::string& name, PhysicalRect bounds, uint32_t panel = 40) {
  Monitor m;
  m.name = name;
  m.bounds = bounds;
  m.work_area = {bounds.position, {bounds.size.width, bounds.size.height - panel}};
  return m;
}

const Monitor kLeft = monitor("left", {{0, 0}, {1920, 1080}});
const Monitor kRight = monitor("right", {{1920, 0}, {1920, 1080}}, 0);

// Two monitors side by side, the left one primary.
std::shared_ptr<MemoryApp> two_monitors() {
  auto app = salvek::testing::application_app();
  app->monitors = {kLeft, kRight};
  app->primary = kLeft;
  salvek::focus::follow_screens(app);
  return app;
}

void set_screens(MemoryApp& app, std::vector<Monitor> monitors) {
  app.monitors = std::move(monitors);
  app.primary = app.monitors.empty() ? std::nullopt : std::optional<Monitor>{app.monitors.front()};
}

TEST(Screens, AWindowFitsOnlyWhollyInsideOneWorkArea) {
  const std::vector<Monitor> monitors = {kLeft, kRight};
  struct Case {
    PhysicalRect outer;
    bool fits;
    const char* why;
  };
  const Case cases[] = {
      {{{1604, 972}, {300, 56}}, true, "inside the left work area"},
      {{{1604, 1000}, {300, 56}}, false, "over the left monitor's panel"},
      {{{1800, 100}, {300, 56}}, false, "across the two monitors: wholly on neither"},
      {{{1920, 1024}, {300, 56}}, true, "on the right monitor, which has no panel"},
      {{{3700, 100}, {300, 56}}, false, "its corner on the right monitor, the rest off every screen"},
      {{{-10, 100}, {300, 56}}, false, "left of every screen"},
      {{{0, 0}, {1920, 1040}}, true, "exactly the left work area"},
  };
  for (const Case& c : cases) EXPECT_EQ(salvek::focus::fits_one_work_area(monitors, c.outer), c.fits) << c.why;
  EXPECT_FALSE(salvek::focus::fits_one_work_area({}, {{0, 0}, {10, 10}})) << "no monitor";
}

// The screen shrinks and a monitor goes while widgets and the main window show.
TEST(Screens, ShownWindowsArePlacedAgainWhenTheScreensChange) {
  auto app = two_monitors();
  auto ring = app->window("ring");
  auto strict = app->window("strict");
  auto main = app->window("main");
  auto pause = app->window("pause");
  ring->state.visible = true;
  ring->state.size = {300, 56};
  ring->state.position = {1604, 972};  // its own place on the 1920x1080 monitor
  strict->state.visible = true;
  strict->state.size = {220, 90};
  strict->state.position = {2400, 500};  // the user's place, on the right monitor
  pause->state.size = {294, 76};
  pause->state.position = {1610, 952};  // hidden: placed at its next show
  main->state.visible = true;
  main->state.size = {900, 700};
  main->state.position = {800, 200};

  // 1024x768, the right monitor gone.
  set_screens(*app, {monitor("left", {{0, 0}, {1024, 768}})});
  main->state.monitor = app->monitors.front();
  (void)app->take_log();
  app->screens_changed();
  // bottom right of the 1024x728 work area: 1024-300-16, 728-56-12 and 1024-220-16, 728-90-16
  EXPECT_EQ(ring->state.position, (PhysicalPosition{708, 660}));
  EXPECT_EQ(strict->state.position, (PhysicalPosition{788, 622}));
  EXPECT_EQ(pause->state.position, (PhysicalPosition{1610, 952})) << "a hidden window is left for its show";
  // the main window moved the least distance that puts it, frame assumed, inside the work area
  EXPECT_TRUE(salvek::focus::fits_one_work_area(app->monitors, {main->state.position, main->state.size}));
  EXPECT_LE(main->state.position.x, 1024 - 900);

  // The screens change again, with every window already inside: nothing moves.
  (void)app->take_log();
  app->screens_changed();
  for (const auto& line : app->take_log()) EXPECT_EQ(line.find("set_position"), std::string::npos) << line;
}

TEST(Screens, AWidgetKeepsItsPlaceOnlyWhereItLiesWhollyOnAWorkArea) {
  auto app = two_monitors();
  auto ring = app->window("ring");
  ring->state.size = {300, 56};
  struct Case {
    PhysicalPosition at;
    PhysicalPosition shown_at;
  };
  const Case cases[] = {
      {{2400, 500}, {2400, 500}},   // on the right monitor: kept
      {{100, 100}, {100, 100}},     // on the left one: kept
      {{1800, 500}, {1604, 972}},   // across both: back to its own place on the primary monitor
      {{1604, 1020}, {1604, 972}},  // under the left panel
      {{5000, 500}, {1604, 972}},   // where a monitor was
  };
  for (const Case& c : cases) {
    ring->state.visible = false;
    ring->state.position = c.at;
    ASSERT_TRUE(salvek::focus::set_reminder_widget(app, "ring", true).ok());
    EXPECT_TRUE(ring->state.visible);
    EXPECT_EQ(ring->state.position, c.shown_at) << c.at.x << "," << c.at.y;
  }
}

TEST(Screens, ThePrayerScreenCoversTheMonitorWithThePointer) {
  auto app = two_monitors();
  auto main = app->window("main");
  main->state.size = {900, 700};
  main->state.position = {300, 200};
  main->state.monitor = kLeft;
  app->pointer = PhysicalPosition{2500, 600};
  ASSERT_TRUE(salvek::focus::start_focus_mode(app).ok());
  const auto log = app->take_log();
  const auto moved = std::find(log.begin(), log.end(), "main.set_position 1920,0");
  const auto full = std::find(log.begin(), log.end(), "main.set_fullscreen true");
  ASSERT_NE(moved, log.end());
  EXPECT_LT(moved, full) << "moved before it goes full screen";

  // With the pointer on the monitor the window is on, it stays where it is.
  main->state = {};
  main->state.monitor = kLeft;
  app->pointer = PhysicalPosition{100, 100};
  ASSERT_TRUE(salvek::focus::start_focus_mode(app).ok());
  for (const auto& line : app->take_log()) EXPECT_EQ(line.find("set_position"), std::string::npos) << line;
}

TEST(Screens, AHeldPrayerScreenWhoseMonitorWentCoversTheUsersMonitor) {
  auto app = two_monitors();
  auto main = app->window("main");
  main->state.visible = true;
  main->state.fullscreen = true;
  main->state.position = kRight.bounds.position;
  main->state.size = kRight.bounds.size;
  app->pointer = PhysicalPosition{500, 500};

  // Still covering a monitor that is there: left alone.
  (void)app->take_log();
  app->screens_changed();
  EXPECT_TRUE(app->take_log().empty());

  set_screens(*app, {kLeft});
  app->screens_changed();
  const std::vector<std::string> expected = {"main.set_fullscreen false", "main.set_position 0,0",
                                             "main.set_fullscreen true", "main.set_focus"};
  EXPECT_EQ(app->take_log(), expected);
}

// The main page while the desktop is held: asked as soon as a hold begins; a page that answers keeps it;
// one silent past the bound is lost (reloaded, the hold's grace started); a page not held is never asked.
TEST(Screens, ASilentMainPageWhileTheDesktopIsHeldIsLost) {
  using namespace salvek::frame;
  auto app = salvek::testing::application_app();
  auto state = std::make_shared<salvek::focus::FinalPauseState>(salvek::focus::new_final_pause_state());
  app->manage_state(state);
  app->manage_state(std::make_shared<PageRecovery>());
  auto main = app->window("main");
  watch_main_page_liveness(app);
  auto advance = [&](int64_t ms) {
    for (int64_t t = 0; t < ms; t += 100) {
      app->steady_now_ms += 100;
      app->drain_main_thread();
    }
  };
  auto reloads = [&] {
    const auto log = app->take_log();
    return std::count(log.begin(), log.end(), "main.reload");
  };

  advance(60'000);
  EXPECT_TRUE(main->probes.empty()) << "not held: not asked";

  // A prayer screen is due for the next hour.
  app->now_ms = 1'000'000;
  ASSERT_TRUE(state->final_pause->with([](salvek::focus::FinalPause& p) { p.end_ms = 1'000'000 + 3'600'000; }).ok());

  ASSERT_TRUE(salvek::focus::apply_final_pause_phase(app, *state).ok());
  ASSERT_TRUE(state->focus_lock->load());
  app->drain_main_thread();  // no time passes
  EXPECT_EQ(main->probes.size(), 1u) << "asked as the hold begins";
  // A slow page that answers each question just before the bound keeps the desktop.
  for (int i = 0; i < 4; ++i) {
    advance(kPageAnswerBoundMs - 200);
    EXPECT_EQ(main->answer_probes(), 1u);
  }
  EXPECT_EQ(reloads(), 0);

  // Silent: lost once the bound has passed, and reloaded once.
  advance(kPageAnswerBoundMs - 200);
  EXPECT_EQ(reloads(), 0);
  advance(kPageProbeIntervalMs + 300);
  EXPECT_EQ(reloads(), 1);
  auto lost_at = state->final_pause->with([](salvek::focus::FinalPause& p) { return p.main_page_lost_at; });
  ASSERT_TRUE(lost_at.ok());
  EXPECT_TRUE(lost_at.value().has_value()) << "the hold's grace has started";
  advance(kPageLoadWaitMs - 500);
  EXPECT_EQ(reloads(), 0) << "no second loss before the page loads again";

  // Loaded again (as the main window's listener hears it): asked again.
  main->probes.clear();
  main_page_liveness_loaded(app);
  page_loaded(app, *main);
  advance(kPageProbeIntervalMs + 100);
  EXPECT_EQ(main->probes.size(), 1u);
  // Lost by a crash while held: no question while it reloads, however slowly.
  main->probes.clear();
  main_page_liveness_lost(app);
  advance(kPageLoadWaitMs - 500);
  EXPECT_TRUE(main->probes.empty());
  EXPECT_EQ(reloads(), 0);
  main_page_liveness_loaded(app);
  page_loaded(app, *main);

  state->focus_lock->store(false);
  main->probes.clear();
  advance(3 * kPageAnswerBoundMs);
  EXPECT_EQ(reloads(), 0);
  EXPECT_TRUE(main->probes.empty());
}

}  // namespace
