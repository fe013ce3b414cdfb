// Window commands of the widgets and of focus mode: each looks its window up by label, runs a fixed
// sequence of window operations and stops at the first failure, whose text is the result. They keep
// no state.
#pragma once

#include <string>

#include "shell/shell.h"

namespace salvek::focus {

// Puts a widget window on screen and on top. A hidden window is taken off always-on-top, shown, then
// put on top again; a visible one only gets always-on-top.
shell::Status present_widget(shell::Window& window);

shell::Status show_strict_widget(const shell::AppPtr& app);
shell::Status hide_strict_widget(const shell::AppPtr& app);

// No window is labelled "widget", so these three always fail with "widget window not found".
shell::Status show_widget(const shell::AppPtr& app);
shell::Status hide_widget(const shell::AppPtr& app);
shell::Status toggle_widget(const shell::AppPtr& app);

// Shows (on top) or hides the countdown widget: "ring" when `variant` is exactly "ring", else
// "strict". Hiding also hides the go hint first, whatever that step's outcome.
shell::Status set_reminder_widget(const shell::AppPtr& app, const std::string& variant, bool visible);

// Visible: centre the checkpoint on its monitor, show and focus it. Otherwise hide it.
shell::Status set_ring_checkpoint(const shell::AppPtr& app, bool visible);

// Main window shown, on top, full screen and focused; no focus-lock test.
shell::Status start_focus_mode(const shell::AppPtr& app);
// Main window out of full screen, off always-on-top, shown; does nothing while the focus lock is set.
shell::Status end_focus_mode(const shell::AppPtr& app);

}  // namespace salvek::focus
