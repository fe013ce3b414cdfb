// The process entry of the native host and its start-up.
#pragma once

#include <string>
#include <vector>

namespace salvek::program {

// Remembers the process's command line (argv as given); called by main before run.
void set_command_line(int argc, char** argv);

// Builds the application on the Qt shell, runs its loop and ends the process with the loop's exit code.
[[noreturn]] void run();

}  // namespace salvek::program
