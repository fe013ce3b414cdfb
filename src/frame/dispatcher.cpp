#include "frame/dispatcher.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "calendar/commands.h"
#include "focus/commands.h"
#include "frame/keeper.h"
#include "frame/main_window.h"
#include "schedule/commands.h"
#include "startup/commands.h"

namespace salvek::frame {

using commands::Body;
using commands::Command;
using commands::CommandTable;
using shell::AppPtr;
using shell::CommandRequest;
using shell::Json;
using shell::make_error;
using shell::Result;

namespace {

Result<Body> read_quit_app(const AppPtr& app, const CommandRequest&) {
  return Body([app]() -> Result<Json> {
    app->exit_app(0);
    return Json(nullptr);
  });
}

// Whether a write is kept now: the profile keeps it and the keeper can (the host tells every page when
// the profile's answer changed).
Result<Body> read_check_storage(const AppPtr& app, const CommandRequest&) {
  return Body([app]() -> Result<Json> {
    const bool profile = app->check_profile_storage();
    return Json{{"writable", profile && keeper_keeps(app)}};
  });
}

constexpr std::array kFrameCommands = {
    Command{"check_storage", false, read_check_storage},
    Command{"keep_stored_value", false, read_keep_stored_value, commands::RunsOn::Ordered},
    Command{"keep_stored_change", false, read_keep_stored_change, commands::RunsOn::Ordered},
    Command{"restore_stored_values", false, read_restore_stored_values, commands::RunsOn::Ordered},
    Command{"quit_app", false, read_quit_app},
    Command{"show_main", false, commands::without_inputs<show_main_window>},
    Command{"hide_main", false, commands::without_inputs<hide_main>},
};

// A new subsystem adds its table here.
std::vector<Command> merge_tables() {
  const CommandTable tables[] = {
      kFrameCommands,
      startup::startup_commands(),
      focus::focus_commands(),
      calendar::calendar_commands(),
      schedule::schedule_commands(),
  };
  std::vector<Command> merged;
  for (const auto& table : tables) {
    for (const auto& row : table) {
      for (const auto& seen : merged) {
        if (seen.name == row.name) {
          std::fprintf(stderr, "command %.*s is listed twice\n", static_cast<int>(row.name.size()), row.name.data());
          std::abort();
        }
      }
      merged.push_back(row);
    }
  }
  return merged;
}

// Byte-exact match: case matters, no trimming, no prefixes.
const Command* find_command(std::string_view name) {
  for (const auto& command : command_table()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Reads the inputs, checks the caller when the row says so, runs the body; exactly one reply.
void run(const Command& command, const AppPtr& app, const CommandRequest& request) {
  auto body = command.read(app, request);
  if (!body) return request.reply(make_error(body.error()));
  if (command.main_window_only) {
    // A refused request changes nothing: what was read goes with the body.
    if (auto guard = commands::ensure_main_window(request.window_label); !guard) {
      return request.reply(make_error(guard.error()));
    }
  }
  request.reply(body.value()());
}

}  // namespace

std::span<const Command> command_table() {
  static const std::vector<Command> table = merge_tables();
  return table;
}

bool dispatch_command(const AppPtr& app, CommandRequest request) {
  const Command* command = find_command(request.name);
  if (command == nullptr) return false;
  if (command->runs_on == commands::RunsOn::Caller) {
    run(*command, app, request);
    return true;
  }
  // The whole request moves into the task before any input is read; the task replies when it ends.
  auto owned = std::make_shared<CommandRequest>(std::move(request));
  auto job = [command, app, owned] { run(*command, app, *owned); };
  auto spawned = command->runs_on == commands::RunsOn::Ordered ? app->spawn_ordered(std::move(job))
                                                               : app->spawn_blocking(std::move(job));
  // The job never ran, so the request is still ours to answer.
  if (!spawned) owned->reply(make_error(commands::error_to_string(std::move(spawned))));
  return true;
}

bool call_command_dispatcher(const AppPtr& app, CommandRequest request) {
  return dispatch_command(app, std::move(request));
}

}  // namespace salvek::frame
