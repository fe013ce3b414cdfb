// The application's one handler for its own commands.
#pragma once

#include "shell/shell.h"

namespace salvek::frame {

// Reads the command's inputs, runs its body and sends exactly one reply. True for each of the
// application's command names, false (no reply sent) for any other name.
bool dispatch_command(const shell::AppPtr& app, shell::CommandRequest request);

// The adapter the shell calls for every request without a module prefix.
bool call_command_dispatcher(const shell::AppPtr& app, shell::CommandRequest request);

}  // namespace salvek::frame
