// The application's one handler for its own commands: the subsystems' tables merged.
#pragma once

#include <span>

#include "commands/command.h"
#include "shell/shell.h"

namespace salvek::frame {

// Every application command, from the tables of the frame and of each subsystem. Names are unique.
std::span<const commands::Command> command_table();

// Reads the command's inputs, applies the main-window guard of its row, runs its body and sends
// exactly one reply. True for each of the application's command names, false (no reply sent) for any
// other name.
bool dispatch_command(const shell::AppPtr& app, shell::CommandRequest request);

// The adapter the shell calls for every request without a module prefix.
bool call_command_dispatcher(const shell::AppPtr& app, shell::CommandRequest request);

}  // namespace salvek::frame
