// The tray icon and its menu: the application's permanent handle, also when every window is hidden.
#pragma once

#include <string>

#include "shell/shell.h"

namespace salvek::frame {

// Builds the menu (show, hide, about, quit) and the icon "main-tray" with its tooltip and handlers.
shell::Status build_tray(const shell::AppPtr& app);

void handle_tray_menu_event(const shell::AppPtr& app, const std::string& id);
void handle_tray_icon_event(const shell::AppPtr& app, const shell::TrayIconEvent& event);

}  // namespace salvek::frame
