/*
 * Ties the tray to the main window: build_tray gives the app a spec and two handlers, which turn a
 * menu id or an icon click into showing, hiding or quitting. While the focus is locked, hiding and
 * "about" do nothing; "show" and "quit" make no such check here.
 */
#include "frame/tray.h"

#include "commands/host_texts.h"
#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "frame/main_window.h"
#include "frame/window_icons.h"

namespace salvek::frame {

shell::Status build_tray(const shell::AppPtr& app) {
  shell::TraySpec spec;
  spec.id = "main-tray";
  spec.tooltip = texts::kTray.tooltip;
  for (const auto& image : window_icons()) {
    // Other sizes are skipped; without a 32 pixel image the icon list stays empty.
    if (image.size == 32) spec.icon.push_back(image);
  }
  // Listed with quit last; a left click toggles the main window instead of opening the menu.
  spec.menu = {
      {"show", texts::kTray.show},
      {"hide", texts::kTray.hide},
      {"about", texts::kTray.about},
      {"quit", texts::kTray.quit},
  };
  spec.menu_on_left_click = false;
  // Held weakly because the app itself is given these handlers; once it is gone, they do nothing.
  std::weak_ptr<shell::App> weak = app;
  shell::TrayHandlers handlers;
  handlers.on_menu = [weak](const std::string& id) {
    if (auto a = weak.lock()) handle_tray_menu_event(a, id);
  };
  handlers.on_icon = [weak](const shell::TrayIconEvent& e) {
    if (auto a = weak.lock()) handle_tray_icon_event(a, e);
  };
  return app->create_tray(spec, std::move(handlers));
}

void handle_tray_menu_event(const shell::AppPtr& app, const std::string& id) {
  if (id == "about") {
    if (focus::is_focus_locked(app)) return;
    // The event goes out only after the window was shown; a failed show ends here.
    if (!show_main_window(app)) return;
    if (app->find_window(labels::kMain)) (void)app->emit_to_all("salvek-open-about", nullptr);
  } else if (id == "show") {
    (void)show_main_window(app);
  } else if (id == "hide") {
    if (focus::is_focus_locked(app)) return;
    if (auto main = app->find_window(labels::kMain)) (void)main->hide();
  } else if (id == "quit") {
    app->exit_app(0);
  }
}

void handle_tray_icon_event(const shell::AppPtr& app, const shell::TrayIconEvent& event) {
  if (event.kind != shell::TrayIconEventKind::Click || event.button != shell::MouseButton::Left || !event.released) {
    return;
  }
  auto main = app->find_window(labels::kMain);
  if (!main) return;
  auto visible = main->is_visible();
  // A failed visibility query counts as hidden, so the click shows the window.
  if (visible && visible.value()) {
    if (focus::is_focus_locked(app)) return;
    (void)main->hide();
  } else {
    (void)show_main_window(app);
  }
}

}  // namespace salvek::frame
