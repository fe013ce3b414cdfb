#include "frame/main_window.h"

#include "commands/window_labels.h"
#include "focus/final_pause.h"

namespace salvek::frame {

shell::Status show_main_window(const shell::AppPtr& app) {
  auto main = app->find_window(labels::kMain);
  if (!main) return shell::make_error("main window not found");
  if (auto s = main->unminimize(); !s) return s;
  if (auto s = main->show(); !s) return s;
  return main->set_focus();
}

shell::Status hide_main(const shell::AppPtr& app) {
  if (focus::is_focus_locked(app)) return {};
  auto main = app->find_window(labels::kMain);
  if (!main) return shell::make_error("main window not found");
  return main->hide();
}

}  // namespace salvek::frame
