/*
 * Fits windows into a monitor's work area and places them again when the screens change.
 * fit_inside is plain arithmetic on rectangles; keep_inside_work_area measures a real window,
 * feeds it those numbers and applies what differs. follow_screens registers the listener that runs
 * the whole placement pass. The window icons are built here too, once, and shared by later calls.
 */
#include "frame/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "commands/window_labels.h"
#include "focus/widget_commands.h"
#include "frame/icon_data.h"

namespace salvek::frame {

namespace {

// Narrowing a value outside the 32-bit range would change it, possibly its sign; clamping keeps it
// at the nearest end.
int32_t saturate_i32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One axis: the client length and the frame's start on that axis.
std::pair<int64_t, int64_t> fit_axis(int64_t area_start, int64_t area_length, int64_t start, int64_t length,
                                     int64_t before, int64_t after) {
  // In an area from 0 to 1920 with 6 px borders, a length of 2000 becomes 1908 and starts at 0. A
  // length of 800 starting at 1500 keeps its size and moves to 1108, where its 812 px with borders
  // end at the edge.
  const int64_t fitted = std::max<int64_t>(1, std::min(length, area_length - before - after));
  const int64_t outer = fitted + before + after;
  const int64_t last = area_start + area_length - outer;  // below area_start when even 1 px is too much
  // The area's start is applied last, so it wins when the window cannot fit, and the overflow
  // falls at the far end.
  return {fitted, std::max(area_start, std::min(start, last))};
}

}  // namespace

WindowFit fit_inside(const shell::PhysicalRect& work_area, shell::PhysicalPosition position, shell::PhysicalSize inner,
                     FrameExtents frame) {
  // Negative extents count as zero; otherwise they would let the client area grow past the work
  // area.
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
  // The query can succeed and still name no monitor; the primary one then stands in. With no
  // primary either, the window is left where it is and success is returned.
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
  // Widened before subtracting, so that an outer size smaller than the inner one gives a negative
  // number and does not wrap.
  const int64_t extra_w = int64_t{outer.value().width} - inner.value().width;
  const int64_t extra_h = int64_t{outer.value().height} - inner.value().height;
  FrameExtents frame;
  // An outer size no larger than the client area on both axes means there is no frame yet. At
  // scale 1.5 the assumed 6 and 36 px become 9 and 54.
  if (extra_w <= 0 && extra_h <= 0) {
    const double k = on->scale_factor > 0 ? on->scale_factor : 1.0;
    auto px = [k](int32_t v) { return static_cast<int32_t>(std::lround(v * k)); };
    frame = {px(kAssumedFrame.left), px(kAssumedFrame.top), px(kAssumedFrame.right), px(kAssumedFrame.bottom)};
  } else {
    // The frame's top-left is the outer position; the sides share what is left over the client area.
    frame.left = saturate_i32(extra_w / 2);
    frame.right = saturate_i32(extra_w - extra_w / 2);
    // The bottom border is taken to be as thick as the left one, and the rest goes to the top: 16
    // extra across and 39 down give 8 left, 8 right, 8 bottom and 31 top.
    frame.bottom = saturate_i32(std::min<int64_t>(frame.left, extra_h));
    frame.top = saturate_i32(extra_h - frame.bottom);
  }
  const WindowFit fit = fit_inside(focus::usable_area(*on), position.value(), inner.value(), frame);
  // Size goes first because the position was worked out for the fitted size. A window that already
  // fits gets no request at all.
  if (fit.inner != inner.value()) {
    if (auto s = window.set_size(fit.inner); !s) return s;
  }
  if (fit.position != position.value()) return window.set_position(fit.position);
  return {};
}

void place_windows_for_screens(const shell::AppPtr& app) {
  // A window that is missing, hidden or fails the visibility query counts as not shown and is left
  // alone.
  auto shown = [](const shell::WindowPtr& w) {
    if (!w) return false;
    auto visible = w->is_visible();
    return visible && visible.value();
  };
  for (const char* label : {labels::kRing, labels::kStrict, labels::kPause}) {
    if (auto w = app->find_window(label); shown(w)) (void)focus::keep_widget_on_screens(app, *w);
  }
  if (auto main = app->find_window(labels::kMain); shown(main)) {
    auto fullscreen = main->is_fullscreen();
    // If the full-screen query fails, the other branch runs; keep_inside_work_area asks again and
    // gives up if that fails too.
    if (fullscreen && fullscreen.value()) {
      (void)focus::keep_fullscreen_on_a_monitor(app, *main);
    } else {
      (void)keep_inside_work_area(app, *main);
    }
  }
  if (auto checkpoint = app->find_window(labels::kCheckpoint); shown(checkpoint)) (void)checkpoint->center();
  // Comes last because these windows are placed relative to the widgets, which may just have
  // moved.
  focus::place_beside_widgets_again(app);
}

void follow_screens(const shell::AppPtr& app) {
  const std::weak_ptr<shell::App> weak_app = app;
  auto listening = app->add_screens_listener([weak_app] {
    if (auto a = weak_app.lock()) place_windows_for_screens(a);
  });
  if (!listening) std::fprintf(stderr, "screens: changes are not followed: %s\n", listening.error().c_str());
}

const std::vector<shell::IconImage>& window_icons() {
  // Built on the first call; the returned reference stays valid until the program's statics are
  // destroyed.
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
