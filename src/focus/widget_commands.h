// Window commands of the widgets and of focus mode: each looks its window up by label, runs a fixed
// sequence of window operations and stops at the first failure, whose text is the result. They keep
// no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace salvek::focus {

// Puts a widget window on screen and on top. A hidden window is taken off always-on-top, shown, then
// put on top again; a visible one only gets always-on-top. A hidden one that would not lie wholly on one
// monitor's work area goes back to its own place first.
shell::Status present_widget(const shell::AppPtr& app, shell::Window& window);

shell::Status show_strict_widget(const shell::AppPtr& app);
shell::Status hide_strict_widget(const shell::AppPtr& app);

// No window is labelled "widget", so these three always fail with "widget window not found".
shell::Status show_widget(const shell::AppPtr& app);
shell::Status hide_widget(const shell::AppPtr& app);
shell::Status toggle_widget(const shell::AppPtr& app);

// The window of a countdown widget variant: "ring" when `variant` is exactly "ring", else "strict".
const char* widget_label(std::string_view variant);

// Shows (on top) or hides the countdown widget of `variant` (widget_label). Hiding also hides the go
// hint first, whatever that step's outcome.
shell::Status set_reminder_widget(const shell::AppPtr& app, const std::string& variant, bool visible);

// Visible: centre the checkpoint on its monitor, show and focus it. Otherwise hide it.
shell::Status set_ring_checkpoint(const shell::AppPtr& app, bool visible);

// Main window shown, on top, full screen and focused; no focus-lock test.
shell::Status start_focus_mode(const shell::AppPtr& app);
// Main window out of full screen, off always-on-top, shown; does nothing while the focus lock is set.
shell::Status end_focus_mode(const shell::AppPtr& app);

// The go hint beside the ring widget: broadcasts "go-hint-state" (the hint counts as not shown while the
// ring is hidden or the focus lock is set), then hides it or sizes, places, makes click-through and shows
// it. Size and position are set only when they change.
shell::Status set_go_hint(const shell::AppPtr& app, bool visible, double progress, const std::string& message);
// The payload of "go-hint-state": message, progress within 0..1 (not finite: 0), visible; in that order.
std::string go_hint_state_json(const std::string& message, double progress, bool visible);

// The coaching bubble above (or below) the ring widget for `variant` "ring", else the classic one;
// announces "coaching-presented" when the call brought it up.
shell::Status set_coaching_bubble(const shell::AppPtr& app, const std::string& variant, bool visible,
                                  const std::optional<std::string>& shape);

}  // namespace salvek::focus
