// Tray icon and menu on Qt (XEmbed / StatusNotifier through QSystemTrayIcon).
#pragma once

#include <QObject>

#include "shell/shell.h"

namespace salvek::shell {

// Creates the tray icon with its menu, owned by `parent`. Without a tray host the icon stays invisible:
// that is said once on standard error and is not an error, so the program still starts.
Status create_qt_tray(const TraySpec& spec, const TrayHandlers& handlers, QObject* parent);

}  // namespace salvek::shell
