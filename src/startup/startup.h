// Start at login from the main window: the registration's status and making it follow the user's wish.
//
// The registration itself is the shell's StartAtLogin service (an XDG autostart entry); nothing is kept
// here, every call reads the registration afresh. A copy of the program inside a temporary folder is
// never registered.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::startup {

// "Move the program to a permanent folder before enabling start with <platform>; the registration was not
// changed."
extern const std::string kTemporaryFolderRefusal;

struct StartupStatus {
  bool enabled = false;
  bool registered_here = false;
  bool temporary = false;
};

// {"enabled", "registeredHere", "temporary"} in this order.
shell::Json startup_status_json(const StartupStatus& status);

// The comparison form of a path: made lexically normal, links resolved as far as the path exists, no
// "/" at the end (the root becomes empty). Comparisons are byte for byte: Linux paths keep their case.
std::string normalize_startup_path(const std::string& path);

// Reads an environment variable; none when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment process_environment();

// The temporary folders, in this order: the system's temporary folder, $TMPDIR, $TMP, $TEMP, /tmp and
// /var/tmp; a variable that is not set contributes nothing.
std::vector<std::string> temporary_folders(const Environment& environment);

// True when the executable lies in one of the folders (or is one): equal, or below it after "/".
bool is_in_temporary_folder(const std::string& executable, const std::vector<std::string>& folders);

shell::Result<StartupStatus> query_startup_status(shell::StartAtLogin& service,
                                                  const std::vector<std::string>& folders);

// Makes the registration follow `desired`: enabling is refused inside a temporary folder; a registration
// that already starts this executable is left alone; disabling does nothing unless start at login is on.
shell::Status sync_startup_setting(shell::StartAtLogin& service, const std::vector<std::string>& folders, bool desired);

}  // namespace salvek::startup
