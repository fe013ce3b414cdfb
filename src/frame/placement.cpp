#include "frame/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "frame/icon_data.h"

namespace salvek::frame {

namespace {

int32_t saturate_i32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The usable area: the work area, or the whole monitor when the work area is unknown.
shell::PhysicalRect usable_area(const shell::Monitor& m) {
  return (m.work_area.size.width == 0 || m.work_area.size.height == 0) ? m.bounds : m.work_area;
}

// One axis: the client length and the frame's start on that axis.
std::pair<int64_t, int64_t> fit_axis(int64_t area_start, int64_t area_length, int64_t start, int64_t length,
                                     int64_t before, int64_t after) {
  const int64_t fitted = std::max<int64_t>(1, std::min(length, area_length - before - after));
  const int64_t outer = fitted + before + after;
  const int64_t last = area_start + area_length - outer;  // below area_start when even 1 px is too much
  return {fitted, std::max(area_start, std::min(start, last))};
}

}  // namespace

shell::PhysicalPosition bottom_right_position(const shell::PhysicalRect& work_area, shell::PhysicalSize outer,
                                              int32_t bottom_margin) {
  // Wrapping 32-bit arithmetic, as the window system's own coordinates are.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  const int64_t x = int64_t{work_area.position.x} + work_area.size.width - outer.width - kWidgetRightMargin;
  const int64_t y = int64_t{work_area.position.y} + work_area.size.height - outer.height - bottom_margin;
  return {wrap(x), wrap(y)};
}

shell::Status place_widget_bottom_right(const shell::AppPtr& app, shell::Window& window, int32_t bottom_margin) {
  auto monitor = app->primary_monitor();
  if (!monitor || !monitor.value()) return {};
  const auto& m = *monitor.value();
  const shell::PhysicalRect area = usable_area(m);
  auto outer = window.outer_size();
  if (!outer) return shell::make_error(outer.error());
  (void)window.set_position(bottom_right_position(area, outer.value(), bottom_margin));
  return {};
}

WindowFit fit_inside(const shell::PhysicalRect& work_area, shell::PhysicalPosition position, shell::PhysicalSize inner,
                     FrameExtents frame) {
  const auto [width, x] = fit_axis(work_area.position.x, work_area.size.width, position.x, inner.width,
                                   std::max(0, frame.left), std::max(0, frame.right));
  const auto [height, y] = fit_axis(work_area.position.y, work_area.size.height, position.y, inner.height,
                                    std::max(0, frame.top), std::max(0, frame.bottom));
  return {{saturate_i32(x), saturate_i32(y)}, {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}};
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
  const int64_t extra_w = int64_t{outer.value().width} - inner.value().width;
  const int64_t extra_h = int64_t{outer.value().height} - inner.value().height;
  FrameExtents frame;
  if (extra_w <= 0 && extra_h <= 0) {
    const double k = on->scale_factor > 0 ? on->scale_factor : 1.0;
    auto px = [k](int32_t v) { return static_cast<int32_t>(std::lround(v * k)); };
    frame = {px(kAssumedFrame.left), px(kAssumedFrame.top), px(kAssumedFrame.right), px(kAssumedFrame.bottom)};
  } else {
    // The frame's top-left is the outer position; the sides share what is left over the client area.
    frame.left = saturate_i32(extra_w / 2);
    frame.right = saturate_i32(extra_w - extra_w / 2);
    frame.bottom = saturate_i32(std::min<int64_t>(frame.left, extra_h));
    frame.top = saturate_i32(extra_h - frame.bottom);
  }
  const WindowFit fit = fit_inside(usable_area(*on), position.value(), inner.value(), frame);
  if (fit.inner != inner.value()) {
    if (auto s = window.set_size(fit.inner); !s) return s;
  }
  if (fit.position != position.value()) return window.set_position(fit.position);
  return {};
}

const std::vector<shell::IconImage>& window_icons() {
  static const std::vector<shell::IconImage> icons = [] {
    std::vector<shell::IconImage> out;
    for (const auto& e : embedded_window_icons()) {
      out.push_back({e.size, std::vector<unsigned char>(e.data, e.data + e.length)});
    }
    return out;
  }();
  return icons;
}

void apply_window_icons_for_dpi(shell::Window& window) { (void)window.set_icons(window_icons()); }

}  // namespace salvek::frame
