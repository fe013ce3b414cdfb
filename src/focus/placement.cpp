/*
 * Places windows in two layers: pure functions turn rectangles and a scale into a target size and
 * position, and the functions below them read the live windows and monitors, call those and apply
 * the result. Rectangles are widened to 64-bit for the sums and narrowed again at the end. A
 * failed query normally ends a placement with that error, while place_windows_for_screens drops
 * the errors so that one window cannot stop the next. That function handles the widgets before the
 * go hint and the bubble, because those two are placed from the position their widget has by then.
 */
#include "focus/placement.h"

#include "commands/window_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace salvek::focus {

using shell::make_error;
using shell::PhysicalPosition;
using shell::PhysicalRect;
using shell::Status;

namespace {

// A null window and a failed visibility query both count as not shown, so callers can pass the
// result of find_window directly and dereference it once this returns true.
bool shown(const shell::WindowPtr& window) {
  if (!window) return false;
  auto visible = window->is_visible();
  return visible && visible.value();
}

constexpr double kSizeMax = static_cast<double>(std::numeric_limits<uint32_t>::max());
constexpr int64_t kCoordMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kCoordMax = std::numeric_limits<int32_t>::max();

// clamp(v, lo, max(lo, hi)): a window larger than the area sits at the area's start.
int64_t keep_inside(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, std::max(lo, hi)); }

// A rectangle in signed 64-bit. An edge such as x + w can reach about 2^31 + 2^32, which fits here
// but not in the 32-bit fields it was read from.
struct Area {
  int64_t x, y, w, h;
};
Area area_of(const PhysicalRect& r) { return {r.position.x, r.position.y, r.size.width, r.size.height}; }

}  // namespace

uint32_t saturate_size(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  const double r = std::round(v);
  // The bound is tested before the cast because converting a double outside the target's range is
  // undefined behaviour. Positive infinity also ends here and gives the maximum.
  if (r >= kSizeMax) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(r);
}

// The two modes differ on fractions: 4.8 gives 5 rounded and 4 truncated, and -2.5 gives -3
// rounded and -2 truncated.
int32_t saturate_coordinate(double v, bool truncate) {
  if (std::isnan(v)) return 0;
  const double r = truncate ? std::trunc(v) : std::round(v);
  if (r <= static_cast<double>(kCoordMin)) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(kCoordMax)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t saturate_coordinate(int64_t v) { return static_cast<int32_t>(std::clamp(v, kCoordMin, kCoordMax)); }

// At scale 1 the hint is 235 x 56 with a gap of 10. For a ring at (1000, 500), 100 high, on a work
// area starting at (0, 0), x is 1000 - 235 - 10 = 755 and y is 500 + (100 - 56) / 2 = 522. With
// the ring at x = 100, x would be -145, so the hint goes to x = 0 and y = 500 - 56 - 10 = 434.
Placement go_hint_placement(const PhysicalRect& ring, double scale, const std::optional<PhysicalRect>& work_area) {
  Placement out;
  out.size = {saturate_size(kGoHintWidth * scale), saturate_size(kGoHintHeight * scale)};
  // The size is already final here and needs no monitor, so a caller can still resize the hint
  // when there is no position.
  if (!work_area) return out;
  const Area m = area_of(*work_area);
  const int64_t w = out.size.width, h = out.size.height;
  const int64_t g = saturate_coordinate(kGoHintGap * scale);
  const int64_t rx = ring.position.x, ry = ring.position.y, rh = ring.size.height;
  int64_t x = rx - w - g;
  int64_t y = 0;
  if (x < m.x) {
    x = m.x;
    y = ry - h - g;
  } else {
    // The left side has room, but a ring lying past the right edge of the work area would pull the
    // hint out with it, so x is also capped at the right. The inner max keeps the cap from falling
    // left of the area when the hint is wider than it.
    x = std::min(x, std::max(m.x, m.x + m.w - w));
    // The difference is signed 64-bit, so a ring shorter than the hint works too: 40 against 56
    // gives -8, and the hint starts 8 px above the ring's top.
    y = ry + (rh - h) / 2;
  }
  // Applies to both branches and takes precedence over the gap and the centring, as when a ring
  // near the top leaves too little height above it.
  y = keep_inside(y, m.y, m.y + m.h - h);
  out.position = PhysicalPosition{saturate_coordinate(x), saturate_coordinate(y)};
  return out;
}

Placement coaching_bubble_placement(const PhysicalRect& widget, double scale,
                                    const std::optional<PhysicalRect>& work_area) {
  Placement out;
  // The limits are in logical pixels, so the physical width is divided by the scale first and
  // multiplied back afterwards. A widget 300 px wide at scale 1.5 is 200 logical, plus 24 is 224,
  // which lies within 220..320 and becomes 336 px.
  const double logical_width =
      std::clamp(static_cast<double>(widget.size.width) / scale + kBubbleExtraWidth, kBubbleMinWidth, kBubbleMaxWidth);
  out.size = {saturate_size(logical_width * scale), saturate_size(kBubbleHeight * scale)};
  if (!work_area) return out;
  const Area m = area_of(*work_area);
  const int64_t bw = out.size.width, bh = out.size.height;
  // This gap is truncated, whereas the go hint's is rounded: at scale 1.2, 4.8 becomes 4.
  const int64_t v = saturate_coordinate(kBubbleGap * scale, /*truncate=*/true);
  const int64_t ax = widget.position.x, ay = widget.position.y;
  const int64_t aw = widget.size.width, ah = widget.size.height;
  // Aligns the right edges, then clamps. A widget at x = 10, 200 wide at scale 1, gets a bubble
  // 224 wide, so x would be -14 and becomes 0 on an area starting at 0.
  const int64_t x = keep_inside(ax + aw - bw, m.x, m.x + m.w - bw);
  int64_t y = ay - bh - v;
  // With the widget at y = 100 and a bubble 112 high at scale 1, y is 100 - 112 - 4 = -16, above
  // an area that starts at 0, so the bubble goes under the widget.
  if (y < m.y) {
    y = ay + ah + v;
    out.below = true;
  }
  // Changes only y. The below flag records which side was chosen and stays as it is even when the
  // clamp moves the bubble.
  y = keep_inside(y, m.y, m.y + m.h - bh);
  out.position = PhysicalPosition{saturate_coordinate(x), saturate_coordinate(y)};
  return out;
}

shell::PhysicalRect usable_area(const shell::Monitor& m) {
  // A zero in either dimension is enough to count the work area as unknown.
  return (m.work_area.size.width == 0 || m.work_area.size.height == 0) ? m.bounds : m.work_area;
}

// For a 1920 x 1040 area at (0, 0), a 200 x 80 window and a margin of 12, the corner is (1920 -
// 200 - 16, 1040 - 80 - 12) = (1704, 948). Nothing is clamped: a window larger than the area gets
// a corner to the left of it or above it.
shell::PhysicalPosition bottom_right_position(const shell::PhysicalRect& work_area, shell::PhysicalSize outer,
                                              int32_t bottom_margin) {
  // Wrapping 32-bit arithmetic, as the window system's own coordinates are.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  // Starting from int64_t makes the whole sum signed 64-bit. Mixing the 32-bit signed position
  // with the unsigned sizes would turn a negative intermediate value into a huge one.
  const int64_t x = int64_t{work_area.position.x} + work_area.size.width - outer.width - kWidgetRightMargin;
  const int64_t y = int64_t{work_area.position.y} + work_area.size.height - outer.height - bottom_margin;
  return {wrap(x), wrap(y)};
}

// The result of the move itself is dropped, so a success status does not prove that the window
// moved.
shell::Status place_widget_bottom_right(const shell::AppPtr& app, shell::Window& window, int32_t bottom_margin) {
  auto monitor = app->primary_monitor();
  if (!monitor || !monitor.value()) return {};
  const shell::PhysicalRect area = usable_area(*monitor.value());
  auto outer = window.outer_size();
  if (!outer) return shell::make_error(outer.error());
  (void)window.set_position(bottom_right_position(area, outer.value(), bottom_margin));
  return {};
}

// Edges that touch count as inside. A window across two adjoining monitors fits neither and gives
// false, even if every pixel of it is visible, and an empty list also gives false.
bool fits_one_work_area(const std::vector<shell::Monitor>& monitors, const shell::PhysicalRect& outer) {
  const Area w = area_of(outer);
  return std::any_of(monitors.begin(), monitors.end(), [&](const shell::Monitor& m) {
    const Area a = area_of(usable_area(m));
    return a.w > 0 && a.h > 0 && w.x >= a.x && w.y >= a.y && w.x + w.w <= a.x + a.w && w.y + w.h <= a.y + a.h;
  });
}

int32_t widget_bottom_margin(std::string_view label) {
  if (label == labels::kStrict) return kStrictBottomMargin;
  if (label == labels::kPause) return kPauseBottomMargin;
  return kRingBottomMargin;
}

// All three queries come before any move, so a failure leaves the widget where it was. A widget
// that no longer fits goes to the primary monitor, whichever one it was on.
shell::Status keep_widget_on_screens(const shell::AppPtr& app, shell::Window& widget) {
  auto position = widget.outer_position();
  if (!position) return shell::make_error(position.error());
  auto size = widget.outer_size();
  if (!size) return shell::make_error(size.error());
  auto monitors = app->available_monitors();
  if (!monitors) return shell::make_error(monitors.error());
  // With no monitor known there is nowhere better to go.
  if (monitors.value().empty() || fits_one_work_area(monitors.value(), {position.value(), size.value()})) return {};
  return place_widget_bottom_right(app, widget, widget_bottom_margin(widget.label()));
}

// Sets the data-bubble-side attribute on the page's root element. Both scripts are constant text,
// so no value has to be escaped.
std::string bubble_side_script(bool below) {
  return below ? "document.documentElement.dataset.bubbleSide='below'"
               : "document.documentElement.dataset.bubbleSide='above'";
}

namespace {

// One axis: the client length and the frame's start on that axis.
std::pair<int64_t, int64_t> fit_axis(int64_t area_start, int64_t area_length, int64_t start, int64_t length,
                                     int64_t before, int64_t after) {
  // The frame's share comes off the area before the client length is limited: in an area of 1000
  // with 6 px on each side, a length of 1200 becomes 988. The max keeps one pixel when the frame
  // alone fills the area.
  const int64_t fitted = std::max<int64_t>(1, std::min(length, area_length - before - after));
  const int64_t outer = fitted + before + after;
  const int64_t last = area_start + area_length - outer;  // below area_start when even 1 px is too much
  // The area's start is applied last, so it wins when both limits cannot hold. With an area
  // 0..1000, a client length of 800 and 6 px on each side, the outer length is 812 and the last
  // start is 188: a start of 300 moves to 188, and one of 50 stays.
  return {fitted, std::max(area_start, std::min(start, last))};
}

}  // namespace

WindowFit fit_inside(const shell::PhysicalRect& work_area, shell::PhysicalPosition position, shell::PhysicalSize inner,
                     FrameExtents frame) {
  // Negative extents count as zero, so a client area reported larger than its window cannot
  // enlarge the room available.
  const auto [width, x] = fit_axis(work_area.position.x, work_area.size.width, position.x, inner.width,
                                   std::max(0, frame.left), std::max(0, frame.right));
  const auto [height, y] = fit_axis(work_area.position.y, work_area.size.height, position.y, inner.height,
                                    std::max(0, frame.top), std::max(0, frame.bottom));
  // The lengths need no saturation: fit_axis returns at least 1 and otherwise no more than the
  // length passed in, which came from 32 bits.
  return {{saturate_coordinate(x), saturate_coordinate(y)},
          {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}};
}

shell::Status keep_inside_work_area(const shell::AppPtr& app, shell::Window& window) {
  auto fullscreen = window.is_fullscreen();
  if (!fullscreen) return shell::make_error(fullscreen.error());
  if (fullscreen.value()) return {};
  auto monitor = window.current_monitor();
  if (!monitor) return shell::make_error(monitor.error());
  std::optional<shell::Monitor> on = monitor.value();
  if (!on) {
    auto primary = app->primary_monitor();
    if (!primary) return shell::make_error(primary.error());
    on = primary.value();
  }
  if (!on) return {};
  auto position = window.outer_position();
  auto outer = window.outer_size();
  auto inner = window.inner_size();
  if (!position) return shell::make_error(position.error());
  if (!outer) return shell::make_error(outer.error());
  if (!inner) return shell::make_error(inner.error());
  // What the outer size has beyond the client area is the frame. Widening first keeps the
  // difference signed when the inner size is the larger one.
  const int64_t extra_w = int64_t{outer.value().width} - inner.value().width;
  const int64_t extra_h = int64_t{outer.value().height} - inner.value().height;
  FrameExtents frame;
  if (extra_w <= 0 && extra_h <= 0) {
    // A scale of zero or less would give an empty or negative frame, so 1.0 is used instead. At
    // 1.5 the assumed title bar of 36 becomes 54 px and the borders of 6 become 9.
    const double k = on->scale_factor > 0 ? on->scale_factor : 1.0;
    auto px = [k](int32_t v) { return static_cast<int32_t>(std::lround(v * k)); };
    frame = {px(kAssumedFrame.left), px(kAssumedFrame.top), px(kAssumedFrame.right), px(kAssumedFrame.bottom)};
  } else {
    // The frame's top-left is the outer position; the sides share what is left over the client area.
    frame.left = saturate_coordinate(extra_w / 2);
    // The odd pixel goes to the right: 17 extra pixels give 8 on the left and 9 here, and the sum
    // stays exact.
    frame.right = saturate_coordinate(extra_w - extra_w / 2);
    // The bottom border is taken to be as thick as the left one, and the rest of the height is the
    // title bar. With left = 8 and 39 extra pixels of height, bottom is 8 and top is 31.
    frame.bottom = saturate_coordinate(std::min<int64_t>(frame.left, extra_h));
    frame.top = saturate_coordinate(extra_h - frame.bottom);
  }
  const WindowFit fit = fit_inside(usable_area(*on), position.value(), inner.value(), frame);
  // The size goes first because the fitted position was worked out for the fitted size. If the
  // resize fails, the window is not moved.
  if (fit.inner != inner.value()) {
    if (auto s = window.set_size(fit.inner); !s) return s;
  }
  if (fit.position != position.value()) return window.set_position(fit.position);
  return {};
}

void place_windows_for_screens(const shell::AppPtr& app) {
  for (const char* label : {labels::kRing, labels::kStrict, labels::kPause}) {
    if (auto w = app->find_window(label); shown(w)) (void)keep_widget_on_screens(app, *w);
  }
  if (auto main = app->find_window(labels::kMain); shown(main)) {
    auto fullscreen = main->is_fullscreen();
    // A failed query takes the other branch, where keep_inside_work_area asks again and returns
    // before moving anything if that fails too.
    if (fullscreen && fullscreen.value()) {
      (void)keep_fullscreen_on_a_monitor(app, *main);
    } else {
      (void)keep_inside_work_area(app, *main);
    }
  }
  if (auto checkpoint = app->find_window(labels::kCheckpoint); shown(checkpoint)) (void)checkpoint->center();
  // Must stay after the loop over the widgets, or the hint and the bubble would be lined up with
  // places the widgets are about to leave.
  place_beside_widgets_again(app);
}

void follow_screens(const shell::AppPtr& app) {
  // The listener is handed to the app itself, so it holds a weak pointer: a shared one could keep
  // the app alive through its own listener. Once the app is gone, the callback does nothing.
  const std::weak_ptr<shell::App> weak_app = app;
  auto listening = app->add_screens_listener([weak_app] {
    if (auto a = weak_app.lock()) place_windows_for_screens(a);
  });
  if (!listening) std::fprintf(stderr, "screens: changes are not followed: %s\n", listening.error().c_str());
}

namespace {

// Moves a window that is not full screen onto the monitor, at its work area's top-left.
Status move_onto(shell::Window& window, const shell::Monitor& monitor) {
  // Name and bounds must both match, so a monitor that kept its name but changed its geometry
  // still causes a move. A failed query, or a window on no monitor, also leads to the move.
  auto current = window.current_monitor();
  if (current && current.value() && current.value()->name == monitor.name &&
      current.value()->bounds == monitor.bounds) {
    return {};
  }
  return window.set_position(usable_area(monitor).position);
}

}  // namespace

// Must run before the window goes full screen, because a full-screen window is left alone. With no
// monitor under the pointer the window keeps its place, and that is a success.
Status move_to_user_monitor(const shell::AppPtr& app, shell::Window& main) {
  auto fullscreen = main.is_fullscreen();
  if (!fullscreen) return make_error(fullscreen.error());
  if (fullscreen.value()) return {};
  auto user = app->pointer_monitor();
  if (!user) return make_error(user.error());
  if (!user.value()) return {};
  return move_onto(main, *user.value());
}

Status keep_fullscreen_on_a_monitor(const shell::AppPtr& app, shell::Window& main) {
  auto fullscreen = main.is_fullscreen();
  if (!fullscreen) return make_error(fullscreen.error());
  if (!fullscreen.value()) return {};
  auto position = main.outer_position();
  if (!position) return make_error(position.error());
  auto size = main.outer_size();
  if (!size) return make_error(size.error());
  auto monitors = app->available_monitors();
  if (!monitors) return make_error(monitors.error());
  const shell::PhysicalRect covered{position.value(), size.value()};
  for (const auto& m : monitors.value()) {
    // The match is exact: a window that covers only part of a monitor, or reaches past it after a
    // change of resolution, is placed again.
    if (m.bounds == covered) return {};
  }
  auto user = app->pointer_monitor();
  if (!user) return make_error(user.error());
  if (!user.value()) return {};
  // Out of full screen, onto the monitor, full screen again: the window manager fills the monitor the
  // window is on.
  if (auto s = main.set_fullscreen(false); !s) return s;
  // The usable area's corner is only a point on the right monitor. The next step fills that
  // monitor, so the window's size needs no change.
  if (auto s = main.set_position(usable_area(*user.value()).position); !s) return s;
  if (auto s = main.set_fullscreen(true); !s) return s;
  return main.set_focus();
}

namespace {

// The widget's outer rectangle and scale factor, each query's failure being the result.
struct Anchor {
  shell::PhysicalRect rect;
  double scale = 1.0;
};
shell::Result<Anchor> read_anchor(const shell::Window& widget) {
  auto position = widget.outer_position();
  if (!position) return make_error(position.error());
  auto size = widget.outer_size();
  if (!size) return make_error(size.error());
  auto scale = widget.scale_factor();
  if (!scale) return make_error(scale.error());
  return Anchor{{position.value(), size.value()}, scale.value()};
}

// There are three outcomes to tell apart: an error when the query failed, an empty optional when
// the widget is on no monitor, and otherwise that monitor's work area.
shell::Result<std::optional<shell::PhysicalRect>> work_area_of(const shell::Window& widget) {
  auto monitor = widget.current_monitor();
  if (!monitor) return make_error(monitor.error());
  if (!monitor.value()) return std::optional<shell::PhysicalRect>{};
  return std::optional<shell::PhysicalRect>{monitor.value()->work_area};
}

// Size and position change only when they differ, so a call that changes nothing touches nothing.
Status resize_if_needed(shell::Window& window, shell::PhysicalSize size) {
  auto current = window.outer_size();
  if (!current) return make_error(current.error());
  if (current.value() == size) return {};
  return window.set_size(size);
}
Status move_if_needed(shell::Window& window, shell::PhysicalPosition position) {
  auto current = window.outer_position();
  if (!current) return make_error(current.error());
  if (current.value() == position) return {};
  return window.set_position(position);
}

}  // namespace

// The hint is sized by the ring's scale factor, not its own, so it matches the ring even when it
// was last on a monitor with another scale.
Status place_go_hint(const shell::Window& ring, shell::Window& hint) {
  auto anchor = read_anchor(ring);
  if (!anchor) return make_error(anchor.error());
  auto area = work_area_of(ring);
  if (!area) return make_error(area.error());
  const Placement placement = go_hint_placement(anchor.value().rect, anchor.value().scale, area.value());
  if (auto s = resize_if_needed(hint, placement.size); !s) return s;
  if (placement.position) return move_if_needed(hint, *placement.position);
  return {};
}

// Sized for the widget; placed beside it when the widget is on a monitor.
Status place_bubble(const shell::Window& widget, shell::Window& bubble) {
  auto anchor = read_anchor(widget);
  if (!anchor) return make_error(anchor.error());
  // Without a work area only the size is worked out. It is applied before the monitor is queried,
  // so the bubble fits its widget even when that query fails or finds no monitor.
  const Placement placement = coaching_bubble_placement(anchor.value().rect, anchor.value().scale, std::nullopt);
  if (auto s = resize_if_needed(bubble, placement.size); !s) return s;
  auto area = work_area_of(widget);
  if (!area) return make_error(area.error());
  if (!area.value()) return {};
  // Same rectangle and scale, so the size is the same as before. Passing an area guarantees a
  // position, which is why it is dereferenced below without a test.
  const Placement placed = coaching_bubble_placement(anchor.value().rect, anchor.value().scale, area.value());
  // The page hears its side before the window moves; the bubble still shows if it does not.
  (void)bubble.run_script(bubble_side_script(placed.below));
  return move_if_needed(bubble, *placed.position);
}

void place_beside_widgets_again(const shell::AppPtr& app) {
  auto ring = app->find_window(labels::kRing);
  // The ring only has to exist here, shown or not, since place_go_hint reads just its geometry.
  if (auto hint = app->find_window(labels::kGoHint); shown(hint) && ring) (void)place_go_hint(*ring, *hint);
  if (auto bubble = app->find_window(labels::kCoaching); shown(bubble)) {
    // Nothing records which widget the bubble was opened for, so a shown ring is taken first and
    // the strict widget otherwise.
    auto widget = shown(ring) ? ring : app->find_window(labels::kStrict);
    if (widget) (void)place_bubble(*widget, *bubble);
  }
}

}  // namespace salvek::focus
