// The main window's icons.
#pragma once

#include <vector>

#include "shell/shell.h"

namespace salvek::frame {

// Hands the window manager the application's icon images; the window manager picks the sizes it needs
// for the window's DPI. Failures leave the window's icons as they were.
void apply_window_icons_for_dpi(shell::Window& window);

// The application's icon images (16 to 64 px), decoded once from the executable.
const std::vector<shell::IconImage>& window_icons();

}  // namespace salvek::frame
