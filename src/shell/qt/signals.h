// SIGTERM, SIGINT and SIGHUP as a clean quit: the handler only writes a byte to a pipe, and the main
// loop reads it and quits, so web storage is flushed as on any other exit.
#pragma once

#include <functional>

class QObject;

namespace salvek::shell {

// Installs the handlers; `on_signal` runs on the main thread (call after the QApplication exists).
// Returns false when the pipe or a handler cannot be set up.
bool install_quit_signals(QObject* parent, std::function<void(int signal)> on_signal);

}  // namespace salvek::shell
