// The start-at-login commands of the main window's settings.
#pragma once

#include "commands/command.h"

namespace salvek::startup {

commands::CommandTable startup_commands();

}  // namespace salvek::startup
