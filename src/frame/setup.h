// The setup hook: runs once on the main thread when the loop is ready and the seven windows exist.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::frame {

// How long a start at login waits for the desktop's tray host before it shows the main window minimized.
inline constexpr int64_t kTrayHostGraceMs = 10000;

// Registers the two shared states and starts their threads, builds the tray, shows the main window
// unless launched at login, places the widgets and installs the window listeners, sets the main
// window's icons. The error's text is what start-up reports after "Failed to setup app: ".
shell::Status setup_app(const shell::AppPtr& app);

}  // namespace salvek::frame
