#include "frame/listeners.h"

#include "focus/final_pause.h"
#include "frame/main_window.h"
#include "frame/page_liveness.h"
#include "frame/page_recovery.h"
#include "frame/window_icons.h"

namespace salvek::frame {

using shell::WindowEventKind;

void on_main_window_event(const shell::AppPtr& app, const std::weak_ptr<shell::Window>& weak,
                          shell::WindowEvent& event) {
  auto main = weak.lock();
  if (!main) return;
  switch (event.kind()) {
    case WindowEventKind::Resized:
    case WindowEventKind::StateChanged: {
      // A minimize arrives as a state change (and on some systems as a resize).
      if (!focus::is_focus_locked(app)) return;
      auto minimized = main->is_minimized();
      if (!minimized || !minimized.value()) return;
      (void)main->unminimize();
      (void)main->set_focus();
      return;
    }
    case WindowEventKind::Blurred: {
      // While the prayer screen holds the desktop the keys belong to it: another window that took the
      // focus (Alt+Tab, a program raising itself) gives it back once the window manager has done.
      if (!focus::is_focus_locked(app)) return;
      const std::weak_ptr<shell::App> weak_app = app;
      (void)app->run_on_main_thread_after(kFocusTakeBackDelayMs, [weak_app, weak] {
        auto a = weak_app.lock();
        auto w = weak.lock();
        if (a && w && focus::is_focus_locked(a)) (void)w->set_focus();
      });
      return;
    }
    case WindowEventKind::CloseRequested:
      event.prevent_close();
      if (focus::is_focus_locked(app)) return;
      (void)main->set_fullscreen(false);
      (void)main->set_always_on_top(false);
      (void)put_main_away(app, *main);
      return;
    case WindowEventKind::ScaleFactorChanged:
      apply_window_icons_for_dpi(*main);
      return;
    case WindowEventKind::PageLost:
      // Reloaded as every page is; while the desktop is held the loss also starts the hold's grace.
      main_page_liveness_lost(app);
      focus::on_main_page_lost(app);
      reload_lost_page(app, *main);
      return;
    case WindowEventKind::PageLoaded:
      main_page_liveness_loaded(app);
      page_loaded(app, *main);
      focus::on_main_page_loaded(app);
      return;
    default:
      return;
  }
}

void on_pause_window_event(const shell::AppPtr& app, shell::WindowEvent& event) {
  if (event.kind() != WindowEventKind::CloseRequested) return;
  event.prevent_close();
  (void)focus::hide_final_pause(app);
}

void on_widget_window_event(shell::WindowEvent& event) {
  if (event.kind() == WindowEventKind::CloseRequested) event.prevent_close();
}

void on_passive_window_event(const std::weak_ptr<shell::Window>& weak, shell::WindowEvent& event) {
  if (event.kind() != WindowEventKind::CloseRequested) return;
  event.prevent_close();
  if (auto window = weak.lock()) (void)window->hide();
}

void on_lost_page_event(const shell::AppPtr& app, const std::weak_ptr<shell::Window>& weak, shell::WindowEvent& event) {
  auto window = weak.lock();
  if (!window) return;
  if (event.kind() == WindowEventKind::PageLost) reload_lost_page(app, *window);
  if (event.kind() == WindowEventKind::PageLoaded) page_loaded(app, *window);
}

}  // namespace salvek::frame
