// Where the go hint and the coaching bubble sit beside their countdown widget. Physical pixels
// throughout; every step is computed in signed 64-bit and only the results are saturated to the
// window system's 32-bit coordinates and sizes, so no input wraps around.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace salvek::focus {

// round(v), halves away from zero, saturated to 0..2^32-1; not a number gives 0.
uint32_t saturate_size(double v);
// round(v) (or v truncated toward zero), saturated to the signed 32-bit range; not a number gives 0.
int32_t saturate_coordinate(double v, bool truncate = false);
int32_t saturate_coordinate(int64_t v);

struct Placement {
  shell::PhysicalSize size;
  // None when the widget is on no monitor: the window keeps its last position.
  std::optional<shell::PhysicalPosition> position;
  bool below = false;  // the bubble sits under its widget (there is no room above)
  bool operator==(const Placement&) const = default;
};

inline constexpr double kGoHintWidth = 235;
inline constexpr double kGoHintHeight = 56;
inline constexpr double kGoHintGap = 10;

// Left of the ring, vertically centred; above it at the work area's left edge when there is no room on
// the left; always kept inside the work area.
Placement go_hint_placement(const shell::PhysicalRect& ring, double scale,
                            const std::optional<shell::PhysicalRect>& work_area);

inline constexpr double kBubbleMinWidth = 220;
inline constexpr double kBubbleMaxWidth = 320;
inline constexpr double kBubbleExtraWidth = 24;
inline constexpr double kBubbleHeight = 112;
inline constexpr double kBubbleGap = 4;

// Right edge on the widget's right edge, a few pixels above it (below it when there is no room above),
// kept inside the work area; 24 logical pixels wider than the widget within 220..320.
Placement coaching_bubble_placement(const shell::PhysicalRect& widget, double scale,
                                    const std::optional<shell::PhysicalRect>& work_area);

// ---- the widgets' own place ----

inline constexpr int32_t kWidgetRightMargin = 16;
inline constexpr int32_t kPauseBottomMargin = 12;
inline constexpr int32_t kRingBottomMargin = 12;
inline constexpr int32_t kStrictBottomMargin = 16;

// The usable area: the work area, or the whole monitor when the work area is unknown.
shell::PhysicalRect usable_area(const shell::Monitor& m);

// Top-left corner that puts a window of `outer` size at the bottom right of `work_area`, `bottom_margin`
// above its bottom edge and 16 px left of its right edge (physical pixels, signed 32-bit arithmetic).
shell::PhysicalPosition bottom_right_position(const shell::PhysicalRect& work_area, shell::PhysicalSize outer,
                                              int32_t bottom_margin);

// Moves the window to the bottom right of the primary monitor's work area. Without a primary monitor
// (or when the query fails) nothing happens; only a failed outer-size query is an error.
shell::Status place_widget_bottom_right(const shell::AppPtr& app, shell::Window& window, int32_t bottom_margin);

// True when all of `outer` lies inside the usable area of one of the monitors.
bool fits_one_work_area(const std::vector<shell::Monitor>& monitors, const shell::PhysicalRect& outer);

// The bottom margin of a widget's own place, by its window label (the ring's for an unknown one).
int32_t widget_bottom_margin(std::string_view label);

// A widget keeps its place (the user's, or one it restored) only while all of it lies on one monitor's
// work area; otherwise it goes back to its own place. Run at each show and when the screens change.
shell::Status keep_widget_on_screens(const shell::AppPtr& app, shell::Window& widget);

// The script that tells the bubble page on which side of its widget it sits.
std::string bubble_side_script(bool below);

}  // namespace salvek::focus
