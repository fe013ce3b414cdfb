#include "focus/widget_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace salvek::focus {

using shell::PhysicalPosition;
using shell::PhysicalRect;

namespace {

constexpr double kSizeMax = static_cast<double>(std::numeric_limits<uint32_t>::max());
constexpr int64_t kCoordMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kCoordMax = std::numeric_limits<int32_t>::max();

// clamp(v, lo, max(lo, hi)): a window larger than the area sits at the area's start.
int64_t keep_inside(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, std::max(lo, hi)); }

struct Area {
  int64_t x, y, w, h;
};
Area area_of(const PhysicalRect& r) { return {r.position.x, r.position.y, r.size.width, r.size.height}; }

}  // namespace

uint32_t saturate_size(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  const double r = std::round(v);
  if (r >= kSizeMax) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(r);
}

int32_t saturate_coordinate(double v, bool truncate) {
  if (std::isnan(v)) return 0;
  const double r = truncate ? std::trunc(v) : std::round(v);
  if (r <= static_cast<double>(kCoordMin)) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(kCoordMax)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t saturate_coordinate(int64_t v) { return static_cast<int32_t>(std::clamp(v, kCoordMin, kCoordMax)); }

Placement go_hint_placement(const PhysicalRect& ring, double scale, const std::optional<PhysicalRect>& work_area) {
  Placement out;
  out.size = {saturate_size(kGoHintWidth * scale), saturate_size(kGoHintHeight * scale)};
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
  const double logical_width =
      std::clamp(static_cast<double>(widget.size.width) / scale + kBubbleExtraWidth, kBubbleMinWidth, kBubbleMaxWidth);
  out.size = {saturate_size(logical_width * scale), saturate_size(kBubbleHeight * scale)};
  if (!work_area) return out;
  const Area m = area_of(*work_area);
  const int64_t bw = out.size.width, bh = out.size.height;
  const int64_t v = saturate_coordinate(kBubbleGap * scale, /*truncate=*/true);
  const int64_t ax = widget.position.x, ay = widget.position.y;
  const int64_t aw = widget.size.width, ah = widget.size.height;
  const int64_t x = keep_inside(ax + aw - bw, m.x, m.x + m.w - bw);
  int64_t y = ay - bh - v;
  if (y < m.y) {
    y = ay + ah + v;
    out.below = true;
  }
  y = keep_inside(y, m.y, m.y + m.h - bh);
  out.position = PhysicalPosition{saturate_coordinate(x), saturate_coordinate(y)};
  return out;
}

std::string bubble_side_script(bool below) {
  return below ? "document.documentElement.dataset.bubbleSide='below'"
               : "document.documentElement.dataset.bubbleSide='above'";
}

}  // namespace salvek::focus
