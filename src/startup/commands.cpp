#include "startup/commands.h"

#include <array>

#include "commands/command_args.h"
#include "startup/startup.h"

namespace salvek::startup {

namespace {

using commands::Body;

// Both run at once on the main thread; the dispatcher applies the main-window guard from the row after
// the arguments are read.
shell::Result<Body> read_startup_status(const shell::AppPtr& app, const shell::CommandRequest&) {
  return Body([app]() -> shell::Result<shell::Json> {
    auto status = query_startup_status(app->start_at_login(), temporary_folders(process_environment()));
    if (!status) return shell::make_error(status.error());
    shell::Json reply = startup_status_json(status.value());
    // What the desktop makes of a start at login and a closed window: the start-up card tells the user.
    reply["trayHost"] = app->has_tray_host();
    reply["windowRulesRefused"] = app->window_rules_refused();
    return reply;
  });
}

shell::Result<Body> read_sync_startup_setting(const shell::AppPtr& app, const shell::CommandRequest& request) {
  commands::CommandArgs args(request);
  auto desired = args.boolean("desired");
  if (!desired) return shell::make_error(desired.error());
  return Body([app, wanted = desired.value()]() -> shell::Result<shell::Json> {
    return commands::null_reply(
        sync_startup_setting(app->start_at_login(), temporary_folders(process_environment()), wanted));
  });
}

constexpr std::array kStartupCommands = {
    commands::Command{"startup_status", true, read_startup_status},
    commands::Command{"sync_startup_setting", true, read_sync_startup_setting},
};

}  // namespace

commands::CommandTable startup_commands() { return kStartupCommands; }

}  // namespace salvek::startup
