/*
 * Brings the main window onto the screen and takes it off again. Showing restores, fits, shows and
 * focuses in that order, and a delayed task fits the window once more; both ways of hiding end in
 * put_main_away.
 */
#include "frame/main_window.h"

#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "focus/placement.h"

namespace salvek::frame {

shell::Status show_main_window(const shell::AppPtr& app) {
  auto main = app->find_window(labels::kMain);
  if (!main) return shell::make_error("main window not found");
  // A failed restore or show stops here and is reported. A failed fit is ignored, so the window
  // still appears, if perhaps badly placed.
  if (auto s = main->unminimize(); !s) return s;
  (void)focus::keep_inside_work_area(app, *main);
  if (auto s = main->show(); !s) return s;
  // The window manager frames a window a moment after it maps: the frame it chose is then known.
  const std::weak_ptr<shell::Window> weak = main;
  const std::weak_ptr<shell::App> weak_app = app;
  (void)app->run_on_main_thread_after(kFramedAfterShowMs, [weak_app, weak] {
    auto a = weak_app.lock();
    auto w = weak.lock();
    if (a && w) (void)focus::keep_inside_work_area(a, *w);
  });
  return main->set_focus();
}

shell::Status put_main_away(const shell::AppPtr& app, shell::Window& main) {
  if (app->has_tray_host()) return main.hide();
  return main.minimize();
}

shell::Status hide_main(const shell::AppPtr& app) {
  // Success is returned although nothing was hidden, so a caller cannot tell a locked desktop from
  // a window put away.
  if (focus::is_focus_locked(app)) return {};
  auto main = app->find_window(labels::kMain);
  if (!main) return shell::make_error("main window not found");
  return put_main_away(app, *main);
}

}  // namespace salvek::frame
