// The main window's visibility rules, shared by the tray, the second launch, setup and the commands.
#pragma once

#include "shell/shell.h"

namespace salvek::frame {

// Restores, shows and focuses `main`; "main window not found" when it is missing.
shell::Status show_main_window(const shell::AppPtr& app);

// Hides `main` unless the focus lock is set.
shell::Status hide_main(const shell::AppPtr& app);

}  // namespace salvek::frame
