// The commands of the widgets, focus mode and the final pause.
#pragma once

#include "commands/command.h"

namespace salvek::focus {

commands::CommandTable focus_commands();

}  // namespace salvek::focus
