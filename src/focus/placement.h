// Where the windows sit on the screens: the go hint and the coaching bubble beside their countdown
// widget, the widgets at their own place, the main window inside its monitor's work area, and every shown
// window placed again when the screens change. Physical pixels throughout; every step is computed in signed 64-bit and
// only the results are saturated to the window system's 32-bit coordinates and sizes, so no input wraps around.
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

// ---- the main window and the screens changing ----

// The window manager's frame around a window's client area, physical pixels.
struct FrameExtents {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// The frame assumed while the window manager has not framed a window yet (logical pixels, a title bar
// and thin borders; scaled by the monitor's factor). Larger than most frames, so the first placement
// errs on the inside of the screen.
inline constexpr FrameExtents kAssumedFrame{6, 36, 6, 6};

struct WindowFit {
  shell::PhysicalPosition position;  // of the frame's top-left corner
  shell::PhysicalSize inner;         // the client area
  bool operator==(const WindowFit&) const = default;
};

// Where a window whose frame's top-left is at `position`, with a client area of `inner` and `frame`
// around it, goes so that all of it, frame included, lies inside `work_area`: its own size when that
// fits, else shrunk to fit (each side at least one pixel); its position when that fits, else moved the
// least distance inside. 64-bit arithmetic, saturated to the window system's ranges.
WindowFit fit_inside(const shell::PhysicalRect& work_area, shell::PhysicalPosition position, shell::PhysicalSize inner,
                     FrameExtents frame);

// Keeps the window wholly inside the work area of its monitor (the primary one when it is on none),
// shrinking it when it is too big; a full-screen window is left alone. While the window manager has not
// framed the window, kAssumedFrame at the monitor's scale stands for its frame.
shell::Status keep_inside_work_area(const shell::AppPtr& app, shell::Window& window);

// After the screens changed: every shown window placed again by its own rule, so that each lies wholly
// on a monitor's work area (the widgets and the pause countdown at their own place unless they fit where
// they are, the main window moved inside its monitor's work area, the checkpoint centred, the go hint and
// the bubble beside their widget); a prayer screen whose monitor went covers the user's monitor.
void place_windows_for_screens(const shell::AppPtr& app);
// Runs place_windows_for_screens after every change of the screens.
void follow_screens(const shell::AppPtr& app);

// Before the main window goes full screen for the prayer screen: the monitor the user is on (the
// pointer's) is the one it covers. A window already full screen stays where it is.
shell::Status move_to_user_monitor(const shell::AppPtr& app, shell::Window& main);

// The main window full screen on a monitor that went (or changed): it covers the user's monitor again.
// Nothing for a window not full screen, or one that still covers a whole monitor.
shell::Status keep_fullscreen_on_a_monitor(const shell::AppPtr& app, shell::Window& main);

// The go hint beside the ring, sized for it (size and position set only when they change).
shell::Status place_go_hint(const shell::Window& ring, shell::Window& hint);
// The coaching bubble sized for its widget, and placed beside it when the widget is on a monitor.
shell::Status place_bubble(const shell::Window& widget, shell::Window& bubble);

// The go hint and the coaching bubble, where shown, placed again beside their widget (after it moved).
void place_beside_widgets_again(const shell::AppPtr& app);

}  // namespace salvek::focus
