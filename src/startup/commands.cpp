#include "startup/commands.h"

#include <array>

#include "commands/command_args.h"

namespace salvek::startup {

namespace {

using commands::Body;

// Bodies still to be written; they refuse until then (see commands::kNotAvailableText).
shell::Result<Body> read_startup_status(const shell::AppPtr&, const shell::CommandRequest&) {
  return Body([]() -> shell::Result<shell::Json> { return shell::make_error(commands::kNotAvailableText); });
}

shell::Result<Body> read_sync_startup_setting(const shell::AppPtr&, const shell::CommandRequest& request) {
  commands::CommandArgs args(request);
  auto desired = args.boolean("desired");
  if (!desired) return shell::make_error(desired.error());
  return Body([]() -> shell::Result<shell::Json> { return shell::make_error(commands::kNotAvailableText); });
}

constexpr std::array kStartupCommands = {
    commands::Command{"startup_status", true, read_startup_status},
    commands::Command{"sync_startup_setting", true, read_sync_startup_setting},
};

}  // namespace

commands::CommandTable startup_commands() { return kStartupCommands; }

}  // namespace salvek::startup
