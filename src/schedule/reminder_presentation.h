// How a due reminder is put in front of the user. Runs on the main thread.
#pragma once

#include "schedule/schedule_event.h"
#include "shell/shell.h"

namespace salvek::schedule {

// The window a countdown reminder shows: its style's widget (focus::widget_label), "strict" without one.
const char* countdown_widget_label(const RuntimeScheduledEvent& event);

// Presents one event:
// - showStrict: the countdown widget is shown and kept on top (a failure is one diagnostic line);
// - startFocus with finalExperimental: nothing, the prayer screen takes over;
// - startFocus: the widgets are hidden and the main window goes full screen, on top, focused; every
//   step is attempted and errors are dropped;
// - otherwise: a desktop notification with the event's title and body.
// A missing window is passed over.
void present_reminder(const shell::AppPtr& app, const RuntimeScheduledEvent& event);

}  // namespace salvek::schedule
