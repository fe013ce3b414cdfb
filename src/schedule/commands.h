// The reminder schedule's command: the main window's hand-over of its list.
#pragma once

#include "commands/command.h"

namespace salvek::schedule {

commands::CommandTable schedule_commands();

}  // namespace salvek::schedule
