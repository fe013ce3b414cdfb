#include "calendar/commands.h"

#include <array>

#include "commands/command_args.h"

namespace salvek::calendar {

namespace {

using commands::Body;

// Runs on the blocking pool; the body is still to be written and refuses until then (see
// commands::kNotAvailableText).
shell::Result<Body> read_save_prayer_calendar(const shell::AppPtr&, const shell::CommandRequest& request) {
  commands::CommandArgs args(request);
  auto start_date = args.text("startDate");
  if (!start_date) return shell::make_error(start_date.error());
  auto end_date = args.text("endDate");
  if (!end_date) return shell::make_error(end_date.error());
  auto content = args.text("content");
  if (!content) return shell::make_error(content.error());
  return Body([]() -> shell::Result<shell::Json> { return shell::make_error(commands::kNotAvailableText); });
}

constexpr std::array kCalendarCommands = {
    commands::Command{"save_prayer_calendar", true, read_save_prayer_calendar, commands::RunsOn::BlockingPool},
};

}  // namespace

commands::CommandTable calendar_commands() { return kCalendarCommands; }

}  // namespace salvek::calendar
