#include "schedule/reminder_presentation.h"

#include <cstdio>

#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "focus/placement.h"
#include "focus/widget_commands.h"
#include "schedule/runtime_schedule.h"

namespace salvek::schedule {

namespace {

void present_focus(const shell::AppPtr& app) {
  for (const char* label : {labels::kRing, labels::kCheckpoint, labels::kCoaching, labels::kStrict}) {
    if (auto w = app->find_window(label)) (void)w->hide();
  }
  // Not restored from minimized first: showing and focusing is what the focus asks for.
  if (auto main = app->find_window(labels::kMain)) {
    (void)focus::move_to_user_monitor(app, *main);
    (void)main->show();
    (void)main->set_always_on_top(true);
    (void)main->set_fullscreen(true);
    (void)main->set_focus();
  }
}

}  // namespace

const char* countdown_widget_label(const RuntimeScheduledEvent& event) {
  return focus::widget_label(event.strict_style.value_or(""));
}

void present_reminder(const shell::AppPtr& app, const RuntimeScheduledEvent& event) {
  if (event.show_strict) {
    auto widget = app->find_window(countdown_widget_label(event));
    if (!widget) return;
    // Beside a held prayer screen nothing shows: the widget comes when the hold ends, if still due then.
    if (focus::defer_show_while_held(app, countdown_widget_label(event),
                                     [event](const shell::AppPtr& a) -> shell::Status {
                                       if (!is_event_due(event, a->now_unix_ms())) return {};
                                       auto later = a->find_window(countdown_widget_label(event));
                                       return later ? focus::present_widget(a, *later) : shell::Status{};
                                     }))
      return;
    if (auto s = focus::present_widget(app, *widget); !s) {
      std::fprintf(stderr, "reminder presentation: %s\n", s.error().c_str());
    }
  } else if (event.start_focus) {
    if (!event.final_experimental) present_focus(app);
  } else {
    // A desktop without a notification service loses only the notification; say so, since nothing
    // else would tell why the reminder never appeared.
    if (auto s = app->show_os_notification(event.title, event.body); !s) {
      std::fprintf(stderr, "reminder presentation: %s\n", s.error().c_str());
    }
  }
}

}  // namespace salvek::schedule
