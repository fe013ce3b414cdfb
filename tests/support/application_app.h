// The in-memory shell with the seven windows of the program's window table.
#pragma once

#include <memory>

#include "config/window_definitions.h"
#include "shell/memory/shell.h"

namespace salvek::testing {

inline std::shared_ptr<shell::MemoryApp> application_app() {
  return shell::MemoryApp::with_windows(config::window_definitions());
}

}  // namespace salvek::testing
