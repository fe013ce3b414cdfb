// Where the go hint and the coaching bubble go, and what the two commands do with the windows.
#include "focus/placement.h"

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "focus/final_pause.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"
#include "tests/support/dispatch_call.h"

namespace {

using salvek::focus::Placement;
using salvek::shell::Json;
using salvek::shell::MemoryApp;
using salvek::shell::PhysicalPosition;
using salvek::shell::PhysicalRect;
using salvek::shell::PhysicalSize;
using salvek::shell::Result;
using Log = std::vector<std::string>;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr uint32_t kSizeMax = std::numeric_limits<uint32_t>::max();

// Position first, then size: x runs from 0 to 1920 and y from 0 to 1050.
const PhysicalRect kArea{{0, 0}, {1920, 1050}};
// The same work area in physical pixels at scale 1.5: 1920 and 1050 become 2880 and 1575.
const PhysicalRect kArea15{{0, 0}, {2880, 1575}};

struct Row {
  const char* what;
  PhysicalRect widget;
  double scale;
  // Empty when the widget is on no monitor; the expected position is then empty as well.
  std::optional<PhysicalRect> area;
  Placement expected;
};

// At scale 1 the hint is 235x56 with a gap of 10. Its x is the ring's left edge less gap and
// width, 1604 - 10 - 235 = 1359, and it is centred on the ring's height: 900 + (91 - 56) / 2 gives
// 917. For a ring at x 100 that would be -145, so it goes above instead, at 500 - 10 - 56 = 434.
// The result is then held inside the work area: 2255 becomes 1920 - 235 = 1685.
TEST(WidgetGeometry, GoHint) {
  // In the last row a scale that is not a number makes size and gap zero, so the hint sits at the
  // ring's left edge, halfway down: 500 + 56 / 2 = 528.
  const Row rows[] = {
      {"left of the ring, centred", {{1604, 982}, {300, 56}}, 1.0, kArea, {{235, 56}, PhysicalPosition{1359, 982}}},
      {"taller ring: centred on it", {{1604, 900}, {300, 91}}, 1.0, kArea, {{235, 56}, PhysicalPosition{1359, 917}}},
      {"scale 1.5: 353x84 with a gap of 15",
       {{2406, 1473}, {450, 84}},
       1.5,
       kArea15,
       {{353, 84}, PhysicalPosition{2038, 1473}}},
      {"no room on the left: above, at the left edge",
       {{100, 500}, {300, 56}},
       1.0,
       kArea,
       {{235, 56}, PhysicalPosition{0, 434}}},
      {"no room on the left or above: the top edge",
       {{100, 20}, {300, 56}},
       1.0,
       kArea,
       {{235, 56}, PhysicalPosition{0, 0}}},
      {"ring beyond the right edge: pulled back inside",
       {{2500, 500}, {300, 56}},
       1.0,
       kArea,
       {{235, 56}, PhysicalPosition{1685, 500}}},
      {"below the work area: kept inside",
       {{1000, 1200}, {300, 56}},
       1.0,
       kArea,
       {{235, 56}, PhysicalPosition{755, 994}}},
      {"a work area off the origin",
       {{1920 + 400, 300}, {300, 56}},
       1.0,
       PhysicalRect{{1920, 40}, {1280, 984}},
       {{235, 56}, PhysicalPosition{2075, 300}}},
      {"on no monitor: sized, not moved", {{1604, 982}, {300, 56}}, 1.5, std::nullopt, {{353, 84}, std::nullopt}},
      // Extreme inputs saturate instead of wrapping.
      {"ring at the far left of the range", {{kMin, kMin}, {300, 56}}, 1.0, kArea, {{235, 56}, PhysicalPosition{0, 0}}},
      {"a huge scale",
       {{0, 0}, {300, 56}},
       1e12,
       PhysicalRect{{kMin, kMin}, {kSizeMax, kSizeMax}},
       {{kSizeMax, kSizeMax}, PhysicalPosition{kMin, kMin}}},
      {"a work area at the far right of the range",
       {{kMax, kMax}, {kSizeMax, kSizeMax}},
       1.0,
       PhysicalRect{{kMax, kMax}, {kSizeMax, kSizeMax}},
       {{235, 56}, PhysicalPosition{kMax, kMax}}},
      {"scale not a number", {{500, 500}, {300, 56}}, std::nan(""), kArea, {{0, 0}, PhysicalPosition{500, 528}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const Placement got = salvek::focus::go_hint_placement(r.widget, r.scale, r.area);
    EXPECT_EQ(got.size, r.expected.size);
    // Both sides are optional, so a position given where none is expected fails too.
    EXPECT_EQ(got.position, r.expected.position);
  }
}

// The logical width is the widget's plus 24, held between 220 and 320: 220 gives 244, 150 gives
// 220, 300 gives 320. Right edges align, 1604 + 300 - 320 = 1584, and the bubble sits above, 982 -
// 4 - 112 = 866. At y 50 that would be -66, so it goes below: 50 + 56 + 4 = 110.
TEST(WidgetGeometry, CoachingBubble) {
  // The widget comes in physical pixels, so its width is divided by the scale before the limits
  // apply: 450 / 1.5 = 300 gives 320, and 320 * 1.5 = 480 physical pixels.
  const Row rows[] = {
      {"ring 300x56: 320 wide, right edges aligned, 4 above",
       {{1604, 982}, {300, 56}},
       1.0,
       kArea,
       {{320, 112}, PhysicalPosition{1584, 866}, false}},
      {"classic 220x90: 244 wide",
       {{1684, 944}, {220, 90}},
       1.0,
       kArea,
       {{244, 112}, PhysicalPosition{1660, 828}, false}},
      {"a narrow widget: 220", {{1000, 500}, {150, 68}}, 1.0, kArea, {{220, 112}, PhysicalPosition{930, 384}, false}},
      {"a wide widget: 320", {{1000, 500}, {400, 68}}, 1.0, kArea, {{320, 112}, PhysicalPosition{1080, 384}, false}},
      {"at the top: below the widget",
       {{1000, 50}, {300, 56}},
       1.0,
       kArea,
       {{320, 112}, PhysicalPosition{980, 110}, true}},
      {"scale 1.5: logical sizes times the scale, gap 6",
       {{2406, 1473}, {450, 84}},
       1.5,
       kArea15,
       {{480, 168}, PhysicalPosition{2376, 1299}, false}},
      {"scale 1.25: the gap truncates to 5",
       {{1000, 500}, {375, 70}},
       1.25,
       kArea,
       {{400, 140}, PhysicalPosition{975, 355}, false}},
      {"left of the work area: kept inside",
       {{-500, 500}, {300, 56}},
       1.0,
       kArea,
       {{320, 112}, PhysicalPosition{0, 384}, false}},
      {"on no monitor: sized, not moved",
       {{1000, 500}, {300, 56}},
       1.0,
       std::nullopt,
       {{320, 112}, std::nullopt, false}},
      {"widget at the far bottom right of the range",
       {{kMax, kMax}, {kSizeMax, kSizeMax}},
       1.0,
       PhysicalRect{{kMax, kMax}, {kSizeMax, kSizeMax}},
       {{320, 112}, PhysicalPosition{kMax, kMax}, true}},
      {"widget at the far top left of the range",
       {{kMin, kMin}, {10, 10}},
       1.0,
       PhysicalRect{{kMin, kMin}, {100, 100}},
       {{220, 112}, PhysicalPosition{kMin, kMin}, true}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const Placement got = salvek::focus::coaching_bubble_placement(r.widget, r.scale, r.area);
    EXPECT_EQ(got.size, r.expected.size);
    EXPECT_EQ(got.position, r.expected.position);
    // The side is part of the result because the page is told it, as the command tests further
    // down show.
    EXPECT_EQ(got.below, r.expected.below);
  }
}

// Halves round away from zero: 352.5 gives 353 and -2.5 gives -3. Passing true gives -2 instead.
// Out-of-range values stop at the nearest limit, and a coordinate that is not a number becomes 0.
TEST(WidgetGeometry, Saturation) {
  EXPECT_EQ(salvek::focus::saturate_size(352.5), 353u);
  EXPECT_EQ(salvek::focus::saturate_size(-3), 0u);
  EXPECT_EQ(salvek::focus::saturate_size(1e30), kSizeMax);
  EXPECT_EQ(salvek::focus::saturate_coordinate(-2.5), -3);
  EXPECT_EQ(salvek::focus::saturate_coordinate(-2.5, true), -2);
  EXPECT_EQ(salvek::focus::saturate_coordinate(std::nan("")), 0);
  EXPECT_EQ(salvek::focus::saturate_coordinate(-1e30), kMin);
  // 2 to the power 40 fits in 64 bits but not in 32; a plain narrowing cast would wrap to 0.
  EXPECT_EQ(salvek::focus::saturate_coordinate(int64_t{1} << 40), kMax);
}

// ---- the two commands on the in-memory shell ----

struct Widgets {
  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  // Kept so that a test can set the focus lock from outside.
  salvek::focus::FinalPauseState state = salvek::focus::new_final_pause_state();

  Widgets() {
    // The app gets a copy of the struct, but its members are shared pointers, so both copies refer
    // to the same lock and record.
    app->manage_state(std::make_shared<salvek::focus::FinalPauseState>(state));
    salvek::shell::Monitor m;
    // The ring's placement in these tests is worked out within this area.
    m.work_area = kArea;
    app->primary = m;
    auto ring = app->window("ring");
    ring->state.visible = true;
    // The same ring as in the first row of both geometry tables, so the positions expected there
    // hold here too.
    ring->state.position = {1604, 982};
    ring->state.size = {300, 56};
    // Drops whatever the setup logged; the tests compare complete logs.
    app->take_log();
  }

  Result<Json> call(const std::string& name, const std::string& body) {
    return salvek::testing::dispatch_call(app, name, body, "ring");
  }
};

TEST(GoHintCommand, BroadcastsThenPlacesAndShows) {
  Widgets w;
  // Progress is held between 0 and 1 before it is broadcast: 1.7 goes out as 1.0, and -0.2 further
  // down as 0.0.
  ASSERT_TRUE(w.call("set_go_hint", R"({"visible":true,"progress":1.7,"message":"قوم"})").ok());
  // The broadcast comes before any window work. Size and position are each set only when they
  // differ from the window's current ones.
  EXPECT_EQ(w.app->take_log(), (Log{R"(emit_to_all go-hint-state {"message":"قوم","progress":1.0,"visible":true})",
                                    "go-hint.set_position 1359,982", "go-hint.set_click_through true", "go-hint.show"}))
      << "the size is already 235x56";
  auto hint = w.app->window("go-hint");
  EXPECT_TRUE(hint->state.visible && hint->state.click_through);
  // The hint must not take the keyboard from what the user is doing.
  EXPECT_FALSE(hint->state.focused);

  // Nothing changed: nothing is moved or resized again.
  ASSERT_TRUE(w.call("set_go_hint", R"({"visible":true,"progress":0.5,"message":"قوم"})").ok());
  // Click-through and show are repeated on each visible call; only the geometry is skipped.
  EXPECT_EQ(w.app->take_log(), (Log{R"(emit_to_all go-hint-state {"message":"قوم","progress":0.5,"visible":true})",
                                    "go-hint.set_click_through true", "go-hint.show"}));

  // Only the scale changes; the ring keeps its 300x56 pixels. The hint becomes 353x84 with a gap
  // of 15, so x is 1604 - 15 - 353 = 1236. Centring would give y 968, but the work area ends at
  // 1050, so it is held at 1050 - 84 = 966.
  w.app->window("ring")->state.scale = 1.5;
  ASSERT_TRUE(w.call("set_go_hint", R"({"visible":true,"progress":-0.2,"message":""})").ok());
  EXPECT_EQ(w.app->take_log(),
            (Log{R"(emit_to_all go-hint-state {"message":"","progress":0.0,"visible":true})", "go-hint.set_size 353x84",
                 "go-hint.set_position 1236,966", "go-hint.set_click_through true", "go-hint.show"}));
}

TEST(GoHintCommand, NotShownWhileTheRingIsHiddenOrTheLockIsSet) {
  for (const char* why : {"ring hidden", "locked", "not asked"}) {
    SCOPED_TRACE(why);
    Widgets w;
    // Starts visible, so that the hide has something to undo.
    w.app->window("go-hint")->state.visible = true;
    if (std::string(why) == "ring hidden") w.app->window("ring")->state.visible = false;
    if (std::string(why) == "locked") w.state.focus_lock->store(true);
    const bool asked = std::string(why) != "not asked";
    ASSERT_TRUE(w.call("set_go_hint", asked ? R"({"visible":true,"progress":0.3,"message":"m"})"
                                            : R"({"visible":false,"progress":0.3,"message":"m"})")
                    .ok());
    // The broadcast carries the outcome, not the request: visible is false even in the two cases
    // that asked for true. The hint is hidden without being placed first.
    EXPECT_EQ(w.app->take_log(),
              (Log{R"(emit_to_all go-hint-state {"message":"m","progress":0.3,"visible":false})", "go-hint.hide"}));
  }
}

TEST(GoHintCommand, Failures) {
  {
    Widgets w;
    // Both windows are missing and the hint is the one named, so its absence is reported ahead of
    // the ring's.
    w.app->remove_window("go-hint");
    w.app->remove_window("ring");
    EXPECT_EQ(w.call("set_go_hint", R"({"visible":true,"progress":0,"message":""})").error(), "go hint not found");
  }
  {
    Widgets w;
    w.app->remove_window("ring");
    EXPECT_EQ(w.call("set_go_hint", R"({"visible":true,"progress":0,"message":""})").error(), "timer not found");
  }
  {
    Widgets w;  // a failed broadcast stops before any window work
    w.app->fail = {"emit_to_all"};
    EXPECT_EQ(w.call("set_go_hint", R"({"visible":true,"progress":0,"message":""})").error(), "emit failed");
    // The one entry is the failed broadcast itself, logged as an attempt.
    EXPECT_EQ(w.app->take_log().size(), 1u);
  }
  {
    Widgets w;
    // A failed monitor query is an error of its own; it is not treated as being on no monitor,
    // which would size the hint without moving it.
    w.app->fail = {"ring.current_monitor"};
    EXPECT_EQ(w.call("set_go_hint", R"({"visible":true,"progress":0,"message":""})").error(), "current_monitor failed");
  }
}

TEST(CoachingBubbleCommand, PlacesTellsTheSideAndAnnouncesOnce) {
  Widgets w;
  ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true,"shape":"note"})").ok());
  // The size is set before the page learns its side and the window is moved. The announcement
  // comes last, once the bubble is shown.
  EXPECT_EQ(w.app->take_log(),
            (Log{"coaching.set_size 320x112", "coaching.run_script", "coaching.set_position 1584,866",
                 "coaching.set_click_through true", "coaching.show", "emit_to_all coaching-presented null"}));
  auto bubble = w.app->window("coaching");
  EXPECT_EQ(bubble->scripts.back(), "document.documentElement.dataset.bubbleSide='above'");

  ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true})").ok());
  // The bubble was already visible, so it is not announced again. The side script is sent on each
  // visible call, even when the side is the same.
  EXPECT_EQ(w.app->take_log(), (Log{"coaching.run_script", "coaching.set_click_through true", "coaching.show"}));

  // Hiding ends the showing, so the next visible call announces again.
  ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":false,"shape":null})").ok());
  // Above would be 40 - 4 - 112 = -76, outside the work area, so the bubble goes below: 40 + 56 +
  // 4 = 100.
  w.app->window("ring")->state.position = {1604, 40};  // at the top now
  ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true})").ok());
  // Covers both the hide and the new show. There is no set_size, because the bubble is still
  // 320x112.
  EXPECT_EQ(w.app->take_log(),
            (Log{"coaching.hide", "coaching.run_script", "coaching.set_position 1584,100",
                 "coaching.set_click_through true", "coaching.show", "emit_to_all coaching-presented null"}));
  EXPECT_EQ(bubble->scripts.back(), "document.documentElement.dataset.bubbleSide='below'");
}

TEST(CoachingBubbleCommand, AnchorsAndFailures) {
  {
    Widgets w;  // hiding needs no anchor
    w.app->remove_window("ring");
    w.app->remove_window("strict");
    ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":false})").ok());
    EXPECT_EQ(w.app->take_log(), (Log{"coaching.hide"}));
    // The same app with the ring still gone: only showing needs something to sit by.
    EXPECT_EQ(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true})").error(), "timer not found");
  }
  {
    Widgets w;  // anything but "ring" is the classic widget, here hidden
    // The variant is compared with its case. A hidden anchor is no error: the bubble is hidden
    // with it and the call succeeds.
    ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"Ring","visible":true})").ok());
    EXPECT_EQ(w.app->take_log(), (Log{"coaching.hide"}));
  }
  {
    Widgets w;
    // The bubble's own window is needed even to hide it.
    w.app->remove_window("coaching");
    EXPECT_EQ(w.call("set_coaching_bubble", R"({"variant":"ring","visible":false})").error(),
              "coaching window not found");
  }
  {
    Widgets w;  // the side script may fail; the bubble still comes
    w.app->fail = {"coaching.run_script"};
    // Unlike the other failures here, this one is not passed on to the caller.
    ASSERT_TRUE(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true})").ok());
    EXPECT_TRUE(w.app->window("coaching")->state.visible);
  }
  {
    Widgets w;
    // The announcement follows the show, yet its failure still becomes the command's error.
    w.app->fail = {"emit_to_all"};
    EXPECT_EQ(w.call("set_coaching_bubble", R"({"variant":"ring","visible":true})").error(), "emit failed");
  }
}

}  // namespace
