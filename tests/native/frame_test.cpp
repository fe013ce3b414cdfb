// The native frame on the in-memory shell: placement, the login-launch rule, the tray, the listeners
// and the setup order.
#include <gtest/gtest.h>

#include <algorithm>

#include "focus/final_pause.h"
#include "focus/placement.h"
#include "frame/launch.h"
#include "frame/listeners.h"
#include "frame/main_window.h"
#include "frame/page_recovery.h"
#include "frame/setup.h"
#include "frame/tray.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using salvek::shell::MemoryApp;
using salvek::shell::PhysicalPosition;
using salvek::shell::PhysicalRect;
using salvek::shell::PhysicalSize;
using salvek::shell::WindowEventKind;
using namespace salvek::frame;
using namespace salvek::focus;

using Log = std::vector<std::string>;

TEST(Placement, BottomRightOfTheWorkArea) {
  struct Case {
    PhysicalRect area;
    PhysicalSize outer;
    int32_t margin;
    PhysicalPosition expected;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, {1920, 1040}}, {300, 56}, kRingBottomMargin, {1604, 972}},
      {{{0, 0}, {1920, 1040}}, {220, 90}, kStrictBottomMargin, {1684, 934}},
      {{{0, 0}, {1920, 1040}}, {294, 76}, kPauseBottomMargin, {1610, 952}},
      // Taskbar at the top: the work area starts lower, the widget still sits above its bottom edge.
      {{{0, 40}, {1920, 1040}}, {300, 56}, kRingBottomMargin, {1604, 1012}},
      // A monitor left of the primary one has negative coordinates.
      {{{-2560, 0}, {2560, 1400}}, {450, 84}, kRingBottomMargin, {-466, 1304}},
      // Scale 1.5: sizes are physical, so the arithmetic is the same.
      {{{0, 0}, {2880, 1560}}, {450, 84}, kRingBottomMargin, {2414, 1464}},
      // A window wider than the work area goes off its left edge rather than wrapping into view.
      {{{0, 0}, {800, 600}}, {1000, 100}, kRingBottomMargin, {-216, 488}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bottom_right_position(c.area, c.outer, c.margin), c.expected)
        << c.area.position.x << "," << c.area.position.y << " " << c.outer.width << "x" << c.outer.height;
  }
}

TEST(Placement, UsesThePrimaryMonitorAndOnlyFailsOnTheSizeQuery) {
  auto app = salvek::testing::application_app();
  auto ring = app->window("ring");
  ASSERT_TRUE(place_widget_bottom_right(app, *ring, kRingBottomMargin).ok());
  EXPECT_EQ(ring->state.position, (PhysicalPosition{1604, 972}));

  // No work area reported: the whole monitor counts.
  app->primary->work_area = {};
  ASSERT_TRUE(place_widget_bottom_right(app, *ring, kRingBottomMargin).ok());
  EXPECT_EQ(ring->state.position, (PhysicalPosition{1604, 1012}));

  app->primary.reset();
  app->take_log();
  EXPECT_TRUE(place_widget_bottom_right(app, *ring, kRingBottomMargin).ok());
  EXPECT_EQ(app->take_log(), Log{});

  app->primary = salvek::shell::Monitor{"m", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1040}}, 1.0};
  app->fail = {"ring.outer_size"};
  auto failed = place_widget_bottom_right(app, *ring, kRingBottomMargin);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "outer_size failed");

  app->fail = {"ring.set_position"};
  EXPECT_TRUE(place_widget_bottom_right(app, *ring, kRingBottomMargin).ok());
}

TEST(Launch, AutostartArgumentRule) {
  struct Case {
    std::vector<std::string> args;
    bool has_any;     // argv_has_autostart: any element, the first included
    bool own_launch;  // launched_with_autostart: after the program path only
  };
  const std::vector<Case> cases = {
      {{"salvek"}, false, false},
      {{"salvek", "--autostart"}, true, true},
      {{"--autostart"}, true, false},
      {{"salvek", "x", "--autostart", "y"}, true, true},
      {{"salvek", "--Autostart"}, false, false},
      {{"salvek", " --autostart"}, false, false},
      {{"salvek", "--autostart "}, false, false},
      {{"salvek", "--autostart=1"}, false, false},
      {{"salvek", "-autostart"}, false, false},
      {{"salvek", "/autostart"}, false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(argv_has_autostart(c.args), c.has_any) << shown;
    set_process_arguments(c.args);
    EXPECT_EQ(launched_with_autostart(), c.own_launch) << shown;
  }
  set_process_arguments({});
}

struct FrameTest : ::testing::Test {
  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  salvek::focus::FinalPauseState final_state{std::make_shared<salvek::shell::Guarded<salvek::focus::FinalPause>>(),
                                             std::make_shared<std::atomic<bool>>(false)};
  void SetUp() override { app->manage_state(std::make_shared<salvek::focus::FinalPauseState>(final_state)); }
  void lock(bool on) { final_state.focus_lock->store(on); }
};

TEST_F(FrameTest, SecondInstanceShowsMainUnlessLoginLaunch) {
  on_second_instance(app, {"salvek", "--autostart", "extra"}, "/tmp");
  EXPECT_EQ(app->take_log(), Log{});
  app->window("main")->state.minimized = true;
  on_second_instance(app, {"salvek", "--unknown"}, "/tmp");
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show", "main.set_focus"}));
  // Locked in full screen: shown and focused again, full screen untouched.
  lock(true);
  on_second_instance(app, {"salvek"}, "/");
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show", "main.set_focus"}));
}

TEST_F(FrameTest, TrayMenu) {
  ASSERT_TRUE(build_tray(app).ok());
  ASSERT_TRUE(app->tray.has_value());
  EXPECT_EQ(app->tray->id, "main-tray");
  EXPECT_EQ(app->tray->tooltip, "ولسك");
  EXPECT_FALSE(app->tray->menu_on_left_click);
  ASSERT_EQ(app->tray->menu.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> menu = {
      {"show", "فتح ولسك"}, {"hide", "إخفاء النافذة"}, {"about", "عن ولسك"}, {"quit", "خروج"}};
  for (size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(app->tray->menu[i].id, menu[i].first);
    EXPECT_EQ(app->tray->menu[i].text, menu[i].second);
  }
  ASSERT_EQ(app->tray->icon.size(), 1u);
  EXPECT_EQ(app->tray->icon[0].size, 32u);
  app->take_log();

  struct Case {
    std::string id;
    bool locked;
    Log expected;
  };
  const std::vector<Case> cases = {
      {"show", false, {"main.unminimize", "main.show", "main.set_focus"}},
      {"show", true, {"main.unminimize", "main.show", "main.set_focus"}},
      {"hide", false, {"main.hide"}},
      {"hide", true, {}},
      {"about", false, {"main.unminimize", "main.show", "main.set_focus", "emit_to_all salvek-open-about null"}},
      {"about", true, {}},
      {"quit", true, {"exit 0"}},
      {"Quit", false, {}},
      {"other", false, {}},
  };
  for (const auto& c : cases) {
    lock(c.locked);
    app->tray_handlers.on_menu(c.id);
    EXPECT_EQ(app->take_log(), c.expected) << c.id << " locked=" << c.locked;
  }

  // About: when main cannot be shown, no event is sent.
  lock(false);
  app->fail = {"main.show"};
  handle_tray_menu_event(app, "about");
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show"}));
}

TEST_F(FrameTest, TrayIconLeftReleaseTogglesMain) {
  using salvek::shell::MouseButton;
  using salvek::shell::TrayIconEvent;
  using salvek::shell::TrayIconEventKind;
  auto main = app->window("main");
  const TrayIconEvent left_up{TrayIconEventKind::Click, MouseButton::Left, true};

  for (const TrayIconEvent& ignored : {TrayIconEvent{TrayIconEventKind::Click, MouseButton::Left, false},
                                       TrayIconEvent{TrayIconEventKind::Click, MouseButton::Right, true},
                                       TrayIconEvent{TrayIconEventKind::Click, MouseButton::Middle, true},
                                       TrayIconEvent{TrayIconEventKind::DoubleClick, MouseButton::Left, true},
                                       TrayIconEvent{TrayIconEventKind::Enter, MouseButton::Left, true}}) {
    handle_tray_icon_event(app, ignored);
  }
  EXPECT_EQ(app->take_log(), Log{});

  handle_tray_icon_event(app, left_up);  // hidden: show
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show", "main.set_focus"}));
  main->state.minimized = true;  // a minimized window counts as visible
  handle_tray_icon_event(app, left_up);
  EXPECT_EQ(app->take_log(), (Log{"main.hide"}));
  handle_tray_icon_event(app, left_up);
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show", "main.set_focus"}));
  lock(true);
  handle_tray_icon_event(app, left_up);
  EXPECT_EQ(app->take_log(), Log{});
  // A failed visibility query counts as hidden.
  app->fail = {"main.is_visible"};
  handle_tray_icon_event(app, left_up);
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.show", "main.set_focus"}));
  app->remove_window("main");
  handle_tray_icon_event(app, left_up);
  EXPECT_EQ(app->take_log(), Log{});
}

TEST_F(FrameTest, MainWindowListener) {
  auto main = app->window("main");
  std::weak_ptr<salvek::shell::Window> weak = main;
  ASSERT_TRUE(
      main->add_listener([this, weak](salvek::shell::WindowEvent& e) { on_main_window_event(app, weak, e); }).ok());
  app->take_log();

  // Unlocked close: refused, then out of full screen and on-top, hidden; each step tried even after a failure.
  app->fail = {"main.set_fullscreen"};
  EXPECT_TRUE(main->deliver(WindowEventKind::CloseRequested));
  EXPECT_EQ(app->take_log(), (Log{"main.set_fullscreen false", "main.set_always_on_top false", "main.hide"}));
  app->fail.clear();

  lock(true);
  EXPECT_TRUE(main->deliver(WindowEventKind::CloseRequested));
  EXPECT_EQ(app->take_log(), Log{});
  EXPECT_TRUE(hide_main(app).ok());
  EXPECT_EQ(app->take_log(), Log{});

  // Locked minimize comes back restored and focused; the focus is tried even when the restore failed.
  main->state.minimized = true;
  app->fail = {"main.unminimize"};
  main->deliver(WindowEventKind::StateChanged);
  EXPECT_EQ(app->take_log(), (Log{"main.unminimize", "main.set_focus"}));
  app->fail.clear();
  lock(false);
  main->deliver(WindowEventKind::StateChanged);
  EXPECT_EQ(app->take_log(), Log{});

  main->deliver(WindowEventKind::ScaleFactorChanged);
  EXPECT_EQ(app->take_log(), (Log{"main.set_icons 16,20,24,28,32,40,48,64"}));

  // hide_main does not touch full screen or on-top.
  EXPECT_TRUE(hide_main(app).ok());
  EXPECT_EQ(app->take_log(), (Log{"main.hide"}));
  app->remove_window("main");
  EXPECT_EQ(hide_main(app).error(), "main window not found");
  EXPECT_EQ(show_main_window(app).error(), "main window not found");
}

TEST_F(FrameTest, WidgetPauseAndPassiveListeners) {
  salvek::shell::WindowEvent close(WindowEventKind::CloseRequested);
  on_widget_window_event(close);
  EXPECT_TRUE(close.close_prevented());

  (void)final_state.final_pause->with([](salvek::focus::FinalPause& p) { p.pause_until_ms = 5; });
  salvek::shell::WindowEvent pause_close(WindowEventKind::CloseRequested);
  on_pause_window_event(app, pause_close);
  EXPECT_TRUE(pause_close.close_prevented());
  EXPECT_EQ(app->take_log(), (Log{"pause.hide"}));
  EXPECT_TRUE(final_state.final_pause->with([](salvek::focus::FinalPause& p) { return p.dismissed; }).value());

  std::weak_ptr<salvek::shell::Window> coaching = app->window("coaching");
  salvek::shell::WindowEvent passive_close(WindowEventKind::CloseRequested);
  on_passive_window_event(coaching, passive_close);
  EXPECT_TRUE(passive_close.close_prevented());
  EXPECT_EQ(app->take_log(), (Log{"coaching.hide"}));
  salvek::shell::WindowEvent moved(WindowEventKind::Moved);
  on_passive_window_event(coaching, moved);
  EXPECT_FALSE(moved.close_prevented());
}

// A renderer that ends takes every page with it (they share it): each window's page is loaded again by
// the recovery rule, the main page too while the prayer screen holds the desktop (the loss then starts
// the hold's grace). The rule itself is tested in page_recovery_test.cpp.
TEST(Setup, LostPagesAreReloaded) {
  set_process_arguments({"salvek", "--autostart"});
  auto app = salvek::testing::application_app();
  ASSERT_TRUE(setup_app(app).ok());
  app->window("main")->deliver(WindowEventKind::PageLoaded);  // the other pages start loading
  app->drain_main_thread();
  app->take_log();
  app->steady_now_ms = 1'000'000;
  testing::internal::CaptureStderr();
  for (const char* label : {"main", "strict", "ring", "checkpoint", "coaching", "go-hint", "pause"}) {
    app->window(label)->deliver(WindowEventKind::PageLost);
    EXPECT_EQ(app->take_log(), (Log{std::string(label) + ".reload"})) << label;
    // The main page comes back first; the others would wait for it.
    if (std::string_view(label) == "main") app->window(label)->deliver(WindowEventKind::PageLoaded);
  }
  // Other events reload nothing.
  auto ring = app->window("ring");
  ring->deliver(WindowEventKind::PageLoaded);
  ring->deliver(WindowEventKind::Moved);
  EXPECT_EQ(app->take_log(), Log{});

  // Held by the prayer screen: the main page is reloaded by the same rule and the grace starts.
  auto state = app->try_get_state<salvek::focus::FinalPauseState>();
  (void)state->final_pause->with([&](salvek::focus::FinalPause& p) { p.end_ms = app->now_ms + 3'600'000; });
  auto main = app->window("main");
  main->deliver(WindowEventKind::PageLoaded);
  app->steady_now_ms += 5'000;
  main->deliver(WindowEventKind::PageLost);
  EXPECT_EQ(app->take_log(), (Log{"main.reload"}));
  EXPECT_EQ(state->final_pause->with([](salvek::focus::FinalPause& p) { return p.main_page_lost_at; }).value(),
            app->steady_now_ms.load());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("page of ring lost: reloading it"), std::string::npos) << said;
  app->spawned.clear();  // the kept thread bodies hold the app
  set_process_arguments({});
}

// The main window (1280x900 logical) and others on small and scaled screens: inside the work area,
// frame included, shrunk only where it does not fit, moved the least distance.
TEST(Placement, AWindowFitsInsideTheWorkArea) {
  struct Case {
    const char* what;
    PhysicalRect area;
    PhysicalPosition position;
    PhysicalSize inner;
    FrameExtents frame;
    WindowFit expected;
  };
  const FrameExtents openbox{1, 22, 1, 5};
  const Case cases[] = {
      {"fits: left where it is", {{0, 0}, {1920, 1050}}, {320, 60}, {1280, 900}, openbox, {{320, 60}, {1280, 900}}},
      {"1366x768, panel of 30: height shrunk, moved down",
       {{0, 0}, {1366, 738}},
       {43, -81},
       {1280, 900},
       openbox,
       {{43, 0}, {1280, 711}}},
      {"1280x720: both shrunk", {{0, 0}, {1280, 720}}, {0, -105}, {1280, 900}, openbox, {{0, 0}, {1278, 693}}},
      {"1920x1080 at 1.25 (1600x1125)",
       {{0, 0}, {1920, 1050}},
       {160, -38},
       {1600, 1125},
       {1, 28, 1, 6},
       {{160, 0}, {1600, 1016}}},
      {"3840x2160 at 1.5 (1920x1350): fits",
       {{0, 0}, {3840, 2115}},
       {960, 382},
       {1920, 1350},
       {2, 33, 2, 8},
       {{960, 382}, {1920, 1350}}},
      {"off the right and bottom edges: moved back",
       {{0, 0}, {1920, 1050}},
       {1000, 500},
       {1280, 900},
       openbox,
       {{638, 123}, {1280, 900}}},
      {"panel at the top, second monitor on the left",
       {{-1366, 30}, {1366, 738}},
       {-1500, 0},
       {800, 600},
       openbox,
       {{-1366, 30}, {800, 600}}},
      {"a frame larger than the area: one pixel, at the area's corner",
       {{0, 0}, {10, 10}},
       {5, 5},
       {1280, 900},
       {20, 20, 20, 20},
       {{0, 0}, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowFit got = fit_inside(c.area, c.position, c.inner, c.frame);
    EXPECT_EQ(got, c.expected) << got.position.x << "," << got.position.y << " " << got.inner.width << "x"
                               << got.inner.height;
    if (c.inner.width + c.frame.left + c.frame.right <= c.area.size.width) {
      // Whole on the screen, frame included, whenever that can be.
      EXPECT_GE(got.position.x, c.area.position.x);
      EXPECT_LE(int64_t{got.position.x} + c.frame.left + got.inner.width + c.frame.right,
                int64_t{c.area.position.x} + c.area.size.width);
    }
  }
}

TEST(Placement, TheMainWindowIsKeptInsideWhenShown) {
  struct Case {
    salvek::shell::Monitor monitor;
    PhysicalPosition position;
    PhysicalSize size;  // not framed yet: outer = inner
    Log expected;
  };
  auto monitor = [](uint32_t w, uint32_t h, uint32_t panel, double scale) {
    salvek::shell::Monitor m;
    m.bounds = {{0, 0}, {w, h}};
    m.work_area = {{0, 0}, {w, h - panel}};
    m.scale_factor = scale;
    return m;
  };
  const Case cases[] = {
      // The assumed frame (6, 36, 6, 6 logical) stands in for the one the window manager will draw.
      {monitor(1366, 768, 30, 1), {43, -81}, {1280, 900}, {"main.set_size 1280x696", "main.set_position 43,0"}},
      {monitor(1920, 1080, 0, 1.25), {160, -38}, {1600, 1125}, {"main.set_size 1600x1027", "main.set_position 160,0"}},
      {monitor(1920, 1080, 30, 1), {320, 60}, {1280, 900}, {}},
  };
  for (const auto& c : cases) {
    auto app = salvek::testing::application_app();
    app->primary = c.monitor;
    auto main = app->window("main");
    main->state.position = c.position;
    main->state.size = c.size;
    ASSERT_TRUE(keep_inside_work_area(app, *main).ok());
    EXPECT_EQ(app->take_log(), c.expected);
    main->state.fullscreen = true;  // a full-screen window is the prayer screen's: left alone
    main->state.position = c.position;
    ASSERT_TRUE(keep_inside_work_area(app, *main).ok());
    EXPECT_EQ(app->take_log(), Log{});
  }
}

// While the prayer screen holds the desktop, a focus lost to another window comes back to main; when
// nothing is held, it does not.
TEST(Setup, MainTakesTheFocusBackWhileHeld) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    auto app = salvek::testing::application_app();
    auto state = std::make_shared<salvek::focus::FinalPauseState>(salvek::focus::new_final_pause_state());
    app->manage_state(state);
    state->focus_lock->store(held);
    auto main = app->window("main");
    const std::weak_ptr<salvek::shell::Window> weak = main;
    salvek::shell::WindowEvent blurred(WindowEventKind::Blurred);
    on_main_window_event(app, weak, blurred);
    app->drain_main_thread();
    EXPECT_EQ(app->take_log(), Log{}) << "not before the window manager is done";
    app->steady_now_ms += kFocusTakeBackDelayMs;
    app->drain_main_thread();
    EXPECT_EQ(app->take_log(), held ? Log{"main.set_focus"} : Log{});
  }
}

// On a desktop without a tray host nothing would bring a hidden main window back: a close, the page's
// hide and a start at login leave it minimized in the task switcher instead. A tray host that appears
// later is used at the next close.
TEST_F(FrameTest, WithoutATrayHostTheMainWindowIsMinimizedNotHidden) {
  auto main = app->window("main");
  std::weak_ptr<salvek::shell::Window> weak = main;
  ASSERT_TRUE(
      main->add_listener([this, weak](salvek::shell::WindowEvent& e) { on_main_window_event(app, weak, e); }).ok());
  main->state.visible = true;
  app->tray_host = false;
  app->take_log();

  EXPECT_TRUE(main->deliver(WindowEventKind::CloseRequested));
  EXPECT_EQ(app->take_log(), (Log{"main.set_fullscreen false", "main.set_always_on_top false", "main.minimize"}));
  EXPECT_TRUE(main->state.visible && main->state.minimized);
  EXPECT_TRUE(hide_main(app).ok());
  EXPECT_EQ(app->take_log(), Log{"main.minimize"});

  lock(true);
  EXPECT_TRUE(main->deliver(WindowEventKind::CloseRequested));
  EXPECT_TRUE(hide_main(app).ok());
  EXPECT_EQ(app->take_log(), Log{}) << "the prayer screen is not put away";
  lock(false);

  app->tray_host = true;
  EXPECT_TRUE(main->deliver(WindowEventKind::CloseRequested));
  EXPECT_EQ(app->take_log(), (Log{"main.set_fullscreen false", "main.set_always_on_top false", "main.hide"}));
}

// A start at login gives the panel's tray a grace to come up; without one then, the main window shows
// minimized. A tray host that came up meanwhile, or a window shown meanwhile, leaves it as it is.
TEST(Setup, LoginStartWithoutATrayHostLeavesTheMainWindowMinimized) {
  struct Case {
    const char* what;
    bool tray_at_start;
    bool tray_in_grace;
    bool shown_in_grace;
    bool minimized;
  };
  const Case cases[] = {
      {"a tray host from the start", true, true, false, false},
      {"no tray host at all", false, false, false, true},
      {"a tray host that comes up within the grace", false, true, false, false},
      {"no tray host, the window shown within the grace", false, false, true, false},
  };
  for (const auto& c : cases) {
    auto app = salvek::testing::application_app();
    app->tray_host = c.tray_at_start;
    set_process_arguments({"salvek", "--autostart"});
    ASSERT_TRUE(setup_app(app).ok()) << c.what;
    app->drain_main_thread();
    Log log = app->take_log();
    EXPECT_EQ(std::find(log.begin(), log.end(), "main.minimize"), log.end()) << c.what << ": not before the grace";
    app->tray_host = c.tray_in_grace;
    if (c.shown_in_grace) app->window("main")->state.visible = true;
    app->steady_now_ms += kTrayHostGraceMs - 1;
    app->drain_main_thread();
    EXPECT_FALSE(app->window("main")->state.minimized) << c.what;
    app->steady_now_ms += 1;
    app->drain_main_thread();
    log = app->take_log();
    EXPECT_EQ(std::find(log.begin(), log.end(), "main.minimize") != log.end(), c.minimized) << c.what;
    EXPECT_EQ(std::find(log.begin(), log.end(), "main.set_focus"), log.end()) << c.what << ": no focus taken";
    EXPECT_EQ(app->window("main")->state.minimized, c.minimized) << c.what;
    app->spawned.clear();  // the kept thread bodies hold the app
  }
  set_process_arguments({});
}

TEST(Setup, OrderOfSteps) {
  for (bool autostart : {false, true}) {
    auto app = salvek::testing::application_app();
    set_process_arguments(autostart ? std::vector<std::string>{"salvek", "--autostart"}
                                    : std::vector<std::string>{"salvek"});
    ASSERT_TRUE(setup_app(app).ok());
    Log expected = {"main.add_listener",     "main.load",           "spawn_detached_thread", "spawn_detached_thread",
                    "create_tray main-tray", "add_screens_listener"};
    if (!autostart) expected.insert(expected.end(), {"main.unminimize", "main.show", "main.set_focus"});
    expected.insert(expected.end(), {"pause.set_position 1610,952", "pause.add_listener", "ring.set_position 1604,972",
                                     "ring.add_listener", "checkpoint.add_listener", "strict.set_position 1684,934",
                                     "strict.add_listener", "coaching.add_listener", "go-hint.add_listener",
                                     "main.set_icons 16,20,24,28,32,40,48,64", "main.add_listener"});
    for (const char* label : {"strict", "ring", "checkpoint", "coaching", "go-hint", "pause"}) {
      expected.push_back(std::string(label) + ".add_listener");
    }
    EXPECT_EQ(app->take_log(), expected) << "autostart=" << autostart;
    EXPECT_NE(app->try_get_state<salvek::focus::FinalPauseState>(), nullptr);
    app->spawned.clear();  // the kept thread bodies hold the app
  }
  set_process_arguments({});
}

// The main page loads alone; the six others load, in table order, once its first load has finished or
// failed, and only then. Should the main page not start loading, nothing waits for it.
TEST(Setup, MainPageLoadsFirst) {
  const Log others = {"strict.load", "ring.load", "checkpoint.load", "coaching.load", "go-hint.load", "pause.load"};
  const auto loads = [](const Log& log) {
    Log out;
    for (const auto& line : log) {
      if (line.ends_with(".load")) out.push_back(line);
    }
    return out;
  };
  set_process_arguments({"salvek"});
  for (auto report : {WindowEventKind::PageLoaded, WindowEventKind::PageLost}) {
    auto app = salvek::testing::application_app();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(setup_app(app).ok());
    EXPECT_EQ(loads(app->take_log()), Log{"main.load"});
    auto main = app->window("main");
    // Events of the window that are no load report start nothing.
    main->deliver(WindowEventKind::Focused);
    main->deliver(WindowEventKind::Resized);
    EXPECT_EQ(loads(app->take_log()), Log{});
    main->deliver(report);
    EXPECT_EQ(loads(app->take_log()), others);
    // Later reports (a reload, a crash) load nothing again.
    main->deliver(WindowEventKind::PageLoaded);
    main->deliver(WindowEventKind::PageLost);
    EXPECT_EQ(loads(app->take_log()), Log{});
    (void)testing::internal::GetCapturedStderr();
    app->spawned.clear();  // the kept thread bodies hold the app
  }
  // The main page cannot start loading, or its report could never be heard: every page loads at once.
  for (const char* fail : {"main.load", "main.add_listener"}) {
    auto app = salvek::testing::application_app();
    app->fail = {fail};
    testing::internal::CaptureStderr();
    ASSERT_TRUE(setup_app(app).ok()) << fail;
    Log all = {"main.load"};
    all.insert(all.end(), others.begin(), others.end());
    EXPECT_EQ(loads(app->take_log()), all) << fail;
    const std::string said = testing::internal::GetCapturedStderr();
    if (std::string_view(fail) == "main.load") {
      EXPECT_NE(said.find("page of main not loaded: load failed"), std::string::npos) << said;
    }
    app->spawned.clear();
  }
  // Without a main window nothing waits (a login start, which shows no main window).
  set_process_arguments({"salvek", "--autostart"});
  auto app = salvek::testing::application_app();
  app->remove_window("main");
  ASSERT_TRUE(setup_app(app).ok());
  EXPECT_EQ(loads(app->take_log()), others);
  app->spawned.clear();
  set_process_arguments({});
}

TEST(Setup, FailuresThatEndStartUp) {
  struct Case {
    std::string fail;
    std::string error;  // empty: setup still succeeds
  };
  const std::vector<Case> cases = {
      {"create_tray", "tray failed"}, {"main.show", "show failed"}, {"ring.outer_size", "outer_size failed"},
      {"primary_monitor", ""},        {"ring.set_position", ""},    {"main.add_listener", ""},
  };
  set_process_arguments({"salvek"});
  for (const auto& c : cases) {
    auto app = salvek::testing::application_app();
    app->fail = {c.fail};
    auto status = setup_app(app);
    if (c.error.empty()) {
      EXPECT_TRUE(status.ok()) << c.fail;
    } else {
      ASSERT_FALSE(status.ok()) << c.fail;
      EXPECT_EQ(status.error(), c.error);
    }
    app->spawned.clear();  // the kept thread bodies hold the app
  }
  // Missing windows are skipped without error.
  auto app = salvek::testing::application_app();
  app->remove_window("pause");
  app->remove_window("strict");
  EXPECT_TRUE(setup_app(app).ok());
  app->spawned.clear();
  set_process_arguments({});
}

}  // namespace
