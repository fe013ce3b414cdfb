#include "frame/setup.h"

#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "focus/placement.h"
#include "frame/launch.h"
#include "frame/listeners.h"
#include "frame/main_window.h"
#include "frame/page_liveness.h"
#include "frame/page_loads.h"
#include "frame/page_recovery.h"
#include "frame/tray.h"
#include "frame/window_icons.h"
#include "schedule/runtime_schedule.h"

namespace salvek::frame {

shell::Status setup_app(const shell::AppPtr& app) {
  // Listeners live in windows the app owns: they hold the app weakly, never in a cycle.
  const std::weak_ptr<shell::App> weak_app = app;
  // The main page starts loading before anything else is set up; the others follow its load.
  load_pages_main_first(app);
  app->manage_state(schedule::start_runtime_schedule(app));
  app->manage_state(std::make_shared<focus::FinalPauseState>(focus::make_final_pause_state(app)));
  app->manage_state(std::make_shared<PageRecovery>());

  if (auto s = build_tray(app); !s) return s;
  watch_main_page_liveness(app);
  focus::follow_screens(app);

  // Every later show (the tray's, the prayer screen letting go) finds the main window inside the screen.
  if (auto main = app->find_window(labels::kMain)) (void)focus::keep_inside_work_area(app, *main);
  if (!launched_with_autostart()) {
    if (auto s = show_main_window(app); !s) return s;
  } else {
    // A start at login: the panel and its tray may come up after the program. Without a tray host once
    // the grace is over, the window waits minimized in the task switcher, the one place left where the
    // user sees that the program runs (unless it was shown meanwhile).
    (void)app->run_on_main_thread_after(kTrayHostGraceMs, [weak_app] {
      auto a = weak_app.lock();
      if (!a || a->has_tray_host()) return;
      auto main = a->find_window(labels::kMain);
      if (!main) return;
      if (auto visible = main->is_visible(); !visible || visible.value()) return;
      (void)main->minimize();
    });
  }

  if (auto pause = app->find_window(labels::kPause)) {
    if (auto s = focus::place_widget_bottom_right(app, *pause, focus::kPauseBottomMargin); !s) return s;
    (void)pause->add_listener([weak_app](shell::WindowEvent& e) {
      if (auto a = weak_app.lock()) on_pause_window_event(a, e);
    });
  }
  for (const char* label : {labels::kRing, labels::kCheckpoint}) {
    if (auto w = app->find_window(label)) {
      if (std::string_view(label) == labels::kRing) {
        if (auto s = focus::place_widget_bottom_right(app, *w, focus::kRingBottomMargin); !s) return s;
      }
      (void)w->add_listener(on_widget_window_event);
    }
  }
  if (auto strict = app->find_window(labels::kStrict)) {
    if (auto s = focus::place_widget_bottom_right(app, *strict, focus::kStrictBottomMargin); !s) return s;
    (void)strict->add_listener(on_widget_window_event);
  }
  // The bubble and the go hint cannot take the focus, but a close request can still reach them
  // (a window manager's close action): keep them alive by hiding them instead.
  for (const char* label : {labels::kCoaching, labels::kGoHint}) {
    if (auto w = app->find_window(label)) {
      std::weak_ptr<shell::Window> weak = w;
      (void)w->add_listener([weak](shell::WindowEvent& e) { on_passive_window_event(weak, e); });
    }
  }
  if (auto main = app->find_window(labels::kMain)) {
    apply_window_icons_for_dpi(*main);
    std::weak_ptr<shell::Window> weak = main;
    (void)main->add_listener([weak_app, weak](shell::WindowEvent& e) {
      if (auto a = weak_app.lock()) on_main_window_event(a, weak, e);
    });
  }
  // The main window's own listener deals with its lost page; every other page is simply loaded again.
  for (const auto& w : app->windows()) {
    if (w->label() == labels::kMain) continue;
    std::weak_ptr<shell::Window> weak = w;
    (void)w->add_listener([weak_app, weak](shell::WindowEvent& e) {
      if (auto a = weak_app.lock()) on_lost_page_event(a, weak, e);
    });
  }
  return {};
}

}  // namespace salvek::frame
