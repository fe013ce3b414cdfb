// The main window's visibility rules, shared by the tray, the second launch, setup and the commands.
#pragma once

#include <cstdint>

#include "shell/shell.h"

namespace salvek::frame {

// How long after a show the window is fitted again, with the frame the window manager gave it.
inline constexpr int64_t kFramedAfterShowMs = 300;

// Restores, shows and focuses `main`, kept wholly inside the work area (shrunk when it does not fit);
// "main window not found" when it is missing.
shell::Status show_main_window(const shell::AppPtr& app);

// Takes `main` off the screen: hidden while the desktop has a tray host to bring it back from, else
// minimized, so that the running program stays in the task switcher.
shell::Status put_main_away(const shell::AppPtr& app, shell::Window& main);

// Puts `main` away unless the focus lock is set.
shell::Status hide_main(const shell::AppPtr& app);

}  // namespace salvek::frame
