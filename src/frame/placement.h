// Where the widget windows first appear, and the main window's icons.
#pragma once

#include <optional>

#include "focus/widget_geometry.h"
#include "shell/shell.h"

namespace salvek::frame {

// The widgets' own place (the bottom right of the primary monitor's work area) and the rule that keeps
// them on the screens are the focus subsystem's, which shows them.
using focus::bottom_right_position;
using focus::kPauseBottomMargin;
using focus::kRingBottomMargin;
using focus::kStrictBottomMargin;
using focus::kWidgetRightMargin;
using focus::place_widget_bottom_right;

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

// Hands the window manager the application's icon images; the window manager picks the sizes it needs
// for the window's DPI. Failures leave the window's icons as they were.
void apply_window_icons_for_dpi(shell::Window& window);

// The application's icon images (16 to 64 px), decoded once from the executable.
const std::vector<shell::IconImage>& window_icons();

}  // namespace salvek::frame
