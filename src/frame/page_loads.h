// The order in which the pages load at start: the main page alone first. All seven pages share one
// renderer and the host's main thread serves every page request, so the six others start only once the
// main page has finished loading (or failed to), and the day page is painted sooner.
#pragma once

#include "shell/shell.h"

namespace salvek::frame {

// Loads the main page now and every other page, in table order, after the main page's first load
// report (loaded or lost). Without a main window, or when its load or listener cannot be set up, every
// page loads at once.
void load_pages_main_first(const shell::AppPtr& app);

}  // namespace salvek::frame
