/*
 * Ties the schedule command's name to a reader that gathers what the command needs and returns a
 * closure. The schedule changes when that closure is called; if the state or the payload cannot be
 * had, the error is returned instead and the stored list stays as it was.
 */
#include "schedule/commands.h"

#include <array>

#include "commands/command_args.h"
#include "schedule/runtime_schedule.h"

namespace salvek::schedule {

namespace {

// Order: the registered state, then `payload`; the main-window guard comes after both.
shell::Result<commands::Body> read_sync_runtime_schedule(const shell::AppPtr& app,
                                                         const shell::CommandRequest& request) {
  auto state = commands::managed_state<RuntimeScheduleState>(app, "RuntimeScheduleState", request.name);
  if (!state) return shell::make_error(state.error());
  commands::CommandArgs args(request);
  auto payload = extract_schedule_payload_arg(args);
  if (!payload) return shell::make_error(payload.error());
  // The closure owns the state handle and the payload. It is mutable because the payload is moved
  // out, so a second call would find it emptied.
  return commands::Body([state = std::move(state).value(), payload = std::move(payload).value()]() mutable {
    return commands::null_reply(sync_runtime_schedule_command(*state, std::move(payload)));
  });
}

constexpr std::array kScheduleCommands = {
    commands::Command{kScheduleCommand, true, read_sync_runtime_schedule},
};

}  // namespace

commands::CommandTable schedule_commands() { return kScheduleCommands; }

}  // namespace salvek::schedule
