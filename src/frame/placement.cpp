#include "frame/placement.h"

#include "frame/icon_data.h"

namespace salvek::frame {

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
  const shell::PhysicalRect area =
      (m.work_area.size.width == 0 || m.work_area.size.height == 0) ? m.bounds : m.work_area;
  auto outer = window.outer_size();
  if (!outer) return shell::make_error(outer.error());
  (void)window.set_position(bottom_right_position(area, outer.value(), bottom_margin));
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
