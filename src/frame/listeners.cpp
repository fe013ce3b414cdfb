#include "frame/listeners.h"

#include "focus/final_pause.h"
#include "frame/main_window.h"
#include "frame/page_recovery.h"
#include "frame/placement.h"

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
    case WindowEventKind::CloseRequested:
      event.prevent_close();
      if (focus::is_focus_locked(app)) return;
      (void)main->set_fullscreen(false);
      (void)main->set_always_on_top(false);
      (void)main->hide();
      return;
    case WindowEventKind::ScaleFactorChanged:
      apply_window_icons_for_dpi(*main);
      return;
    case WindowEventKind::PageLost:
      // While the prayer screen holds the desktop the focus rules decide; otherwise it is reloaded.
      if (!focus::on_main_page_lost(app, *main)) reload_lost_page(app, *main);
      return;
    case WindowEventKind::PageLoaded:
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
  if (event.kind() != WindowEventKind::PageLost) return;
  if (auto window = weak.lock()) reload_lost_page(app, *window);
}

}  // namespace salvek::frame
