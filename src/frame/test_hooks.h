// Commands that exist only in test builds (SALVEK_TEST_HOOKS), so end-to-end tests can reach states the
// prayer screen would otherwise have to produce. A release build answers none of them.
#pragma once

#include "shell/shell.h"

namespace salvek::frame {

// Handles "__test_set_focus_lock" {"locked": bool}, "__test_window_geometry" {"label": text},
// "__test_tray_menu" {"id": text}, "__test_runtime_schedule" (the schedule store's events) and
// "__test_hold_reminders" {"held": bool}, "__test_hold_adhan" {"held": bool} and "__test_adhan_held" (the
// prayer screen's hold of real adhans) and "__test_shift_wall_clock" {"offsetMs": integer} (the host's
// wall clock set away from the system's) in test builds and returns true; false for every other name and
// always false in a release build.
bool handle_test_command(const shell::AppPtr& app, shell::CommandRequest& request);

}  // namespace salvek::frame
