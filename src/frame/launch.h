// The login launch ("--autostart") and the hand-over from a second launch.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr const char* kAutostartArg = "--autostart";

// True when any element of the list, the first included, is exactly "--autostart".
bool argv_has_autostart(const std::vector<std::string>& args);

// Remembers this process's own command line; called once by the entry before anything else.
void set_process_arguments(std::vector<std::string> args);

// True when an argument after the program path is exactly "--autostart".
bool launched_with_autostart();

// Called on the main thread for every later launch: brings the main window forward unless that launch
// was a login launch. The working directory is not used.
void on_second_instance(const shell::AppPtr& app, const std::vector<std::string>& args,
                        const std::string& working_directory);

}  // namespace salvek::frame
