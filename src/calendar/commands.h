// The calendar export's command: saving an iCalendar text into the user's download folder.
#pragma once

#include "commands/command.h"

namespace salvek::calendar {

commands::CommandTable calendar_commands();

}  // namespace salvek::calendar
