/*
 * Works out where companion windows sit and sends widgets home when they no longer fit a screen.
 * The two placement functions and bottom_right_position are pure arithmetic on rectangles: inputs
 * are widened to 64 bits, combined, then narrowed once at the end. The functions that take a
 * window read its geometry, test it against the monitors' usable areas and move it only if the
 * test fails or the caller asks for a move outright. Nothing is kept between calls.
 */
#include "focus/widget_geometry.h"

#include "commands/window_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace salvek::focus {

using shell::PhysicalPosition;
using shell::PhysicalRect;

namespace {

// This limit and the two below convert to double exactly, so the range tests compare against the
// true bounds.
constexpr double kSizeMax = static_cast<double>(std::numeric_limits<uint32_t>::max());
constexpr int64_t kCoordMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kCoordMax = std::numeric_limits<int32_t>::max();

// clamp(v, lo, max(lo, hi)): a window larger than the area sits at the area's start.
int64_t keep_inside(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, std::max(lo, hi)); }

// Signed 64-bit copy of a rectangle: sums such as x + w cannot overflow, and differences such as w
// - 235 may go negative instead of wrapping as unsigned values would.
struct Area {
  int64_t x, y, w, h;
};
Area area_of(const PhysicalRect& r) { return {r.position.x, r.position.y, r.size.width, r.size.height}; }

}  // namespace

uint32_t saturate_size(double v) {
  // Not a number has to go before the cast, because converting it to an integer is undefined. The
  // same holds for values out of range, hence the test below.
  if (std::isnan(v) || v <= 0) return 0;
  const double r = std::round(v);
  if (r >= kSizeMax) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(r);
}

int32_t saturate_coordinate(double v, bool truncate) {
  if (std::isnan(v)) return 0;
  const double r = truncate ? std::trunc(v) : std::round(v);
  // Infinities end up here or on the next line, so the final cast only sees values that fit.
  if (r <= static_cast<double>(kCoordMin)) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(kCoordMax)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t saturate_coordinate(int64_t v) { return static_cast<int32_t>(std::clamp(v, kCoordMin, kCoordMax)); }

Placement go_hint_placement(const PhysicalRect& ring, double scale, const std::optional<PhysicalRect>& work_area) {
  Placement out;
  out.size = {saturate_size(kGoHintWidth * scale), saturate_size(kGoHintHeight * scale)};
  // The size is already set, so a caller without a monitor can still resize the window.
  if (!work_area) return out;
  const Area m = area_of(*work_area);
  const int64_t w = out.size.width, h = out.size.height;
  const int64_t g = saturate_coordinate(kGoHintGap * scale);
  const int64_t rx = ring.position.x, ry = ring.position.y, rh = ring.size.height;
  // With a ring at (1500, 900), 100 high, scale 1 and an area of 1920x1040 from the origin, x is
  // 1500 - 235 - 10 = 1255 and y is 900 + (100 - 56) / 2 = 922. With the ring at x 200, x would be
  // -45, so the hint goes to x 0 and y 900 - 56 - 10 = 834.
  int64_t x = rx - w - g;
  int64_t y = 0;
  if (x < m.x) {
    x = m.x;
    y = ry - h - g;
  } else {
    // Matters when the ring hangs over the right edge of the area: the hint is pulled back until
    // it fits.
    x = std::min(x, std::max(m.x, m.x + m.w - w));
    y = ry + (rh - h) / 2;
  }
  y = keep_inside(y, m.y, m.y + m.h - h);
  out.position = PhysicalPosition{saturate_coordinate(x), saturate_coordinate(y)};
  return out;
}

Placement coaching_bubble_placement(const PhysicalRect& widget, double scale,
                                    const std::optional<PhysicalRect>& work_area) {
  Placement out;
  // The limits are logical pixels, so the width is divided by the scale first: 300 px at 1.5 is
  // 200, plus 24 is 224, which becomes 336 px.
  const double logical_width =
      std::clamp(static_cast<double>(widget.size.width) / scale + kBubbleExtraWidth, kBubbleMinWidth, kBubbleMaxWidth);
  out.size = {saturate_size(logical_width * scale), saturate_size(kBubbleHeight * scale)};
  if (!work_area) return out;
  const Area m = area_of(*work_area);
  const int64_t bw = out.size.width, bh = out.size.height;
  // Truncated, unlike the go hint's gap: at scale 1.2 the 4.8 becomes 4, not 5.
  const int64_t v = saturate_coordinate(kBubbleGap * scale, /*truncate=*/true);
  const int64_t ax = widget.position.x, ay = widget.position.y;
  const int64_t aw = widget.size.width, ah = widget.size.height;
  const int64_t x = keep_inside(ax + aw - bw, m.x, m.x + m.w - bw);
  int64_t y = ay - bh - v;
  // A widget at y 100, 60 high, at scale 1 gives 100 - 112 - 4 = -16, above an area starting at 0,
  // so the bubble moves to 100 + 60 + 4 = 164.
  if (y < m.y) {
    y = ay + ah + v;
    out.below = true;
  }
  y = keep_inside(y, m.y, m.y + m.h - bh);
  out.position = PhysicalPosition{saturate_coordinate(x), saturate_coordinate(y)};
  return out;
}

shell::PhysicalRect usable_area(const shell::Monitor& m) {
  return (m.work_area.size.width == 0 || m.work_area.size.height == 0) ? m.bounds : m.work_area;
}

shell::PhysicalPosition bottom_right_position(const shell::PhysicalRect& work_area, shell::PhysicalSize outer,
                                              int32_t bottom_margin) {
  // Wrapping 32-bit arithmetic, as the window system's own coordinates are.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  // For an area of 1920x1040 at the origin, a 200x100 window and a margin of 12, this gives (1704,
  // 928). Nothing is clamped, so a window larger than the area starts left of it or above it.
  const int64_t x = int64_t{work_area.position.x} + work_area.size.width - outer.width - kWidgetRightMargin;
  const int64_t y = int64_t{work_area.position.y} + work_area.size.height - outer.height - bottom_margin;
  return {wrap(x), wrap(y)};
}

shell::Status place_widget_bottom_right(const shell::AppPtr& app, shell::Window& window, int32_t bottom_margin) {
  auto monitor = app->primary_monitor();
  if (!monitor || !monitor.value()) return {};
  const shell::PhysicalRect area = usable_area(*monitor.value());
  auto outer = window.outer_size();
  if (!outer) return shell::make_error(outer.error());
  (void)window.set_position(bottom_right_position(area, outer.value(), bottom_margin));
  return {};
}

bool fits_one_work_area(const std::vector<shell::Monitor>& monitors, const shell::PhysicalRect& outer) {
  const Area w = area_of(outer);
  // Touching edges count as inside. A window across two monitors fails on both, even though all of
  // it is visible.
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

shell::Status keep_widget_on_screens(const shell::AppPtr& app, shell::Window& widget) {
  auto position = widget.outer_position();
  if (!position) return shell::make_error(position.error());
  auto size = widget.outer_size();
  if (!size) return shell::make_error(size.error());
  auto monitors = app->available_monitors();
  if (!monitors) return shell::make_error(monitors.error());
  // With no monitor known there is nowhere better to go.
  if (monitors.value().empty() || fits_one_work_area(monitors.value(), {position.value(), size.value()})) return {};
  // The fit test accepts any monitor, but the way back leads to the primary one.
  return place_widget_bottom_right(app, widget, widget_bottom_margin(widget.label()));
}

std::string bubble_side_script(bool below) {
  return below ? "document.documentElement.dataset.bubbleSide='below'"
               : "document.documentElement.dataset.bubbleSide='above'";
}

}  // namespace salvek::focus
