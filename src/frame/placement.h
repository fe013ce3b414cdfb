// Where the widget windows first appear, and the main window's icons.
#pragma once

#include <optional>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr int32_t kWidgetRightMargin = 16;
inline constexpr int32_t kPauseBottomMargin = 12;
inline constexpr int32_t kRingBottomMargin = 12;
inline constexpr int32_t kStrictBottomMargin = 16;

// Top-left corner that puts a window of `outer` size at the bottom right of `work_area`, `bottom_margin`
// above its bottom edge and 16 px left of its right edge (physical pixels, signed 32-bit arithmetic).
shell::PhysicalPosition bottom_right_position(const shell::PhysicalRect& work_area, shell::PhysicalSize outer,
                                              int32_t bottom_margin);

// Moves the window to the bottom right of the primary monitor's work area. Without a primary monitor
// (or when the query fails) nothing happens; only a failed outer-size query is an error.
shell::Status place_widget_bottom_right(const shell::AppPtr& app, shell::Window& window, int32_t bottom_margin);

// Hands the window manager the application's icon images; the window manager picks the sizes it needs
// for the window's DPI. Failures leave the window's icons as they were.
void apply_window_icons_for_dpi(shell::Window& window);

// The application's icon images (16 to 64 px), decoded once from the executable.
const std::vector<shell::IconImage>& window_icons();

}  // namespace salvek::frame
