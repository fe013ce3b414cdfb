// Checks on what the shell keeps for the user on this machine: the private folder of the
// single-instance lock and socket, the user behind a local socket, and the web profile's folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "shell/result.h"

namespace salvek::shell {

// Makes `folder` (mode 0700) when it does not exist, then checks that it is a real folder (not a link)
// owned by this user that nobody else may write to or enter. The error names the folder and the reason.
Status ensure_private_folder(const std::filesystem::path& folder);

// The user id of the process at the other end of a connected local socket, or none.
std::optional<uid_t> peer_user_id(int socket_fd);

// Makes `folder` when it does not exist and writes (then removes) a small file in it: success when the
// folder can be written, otherwise the reason ("<folder>: Read-only file system").
Status check_folder_writable(const std::filesystem::path& folder);

}  // namespace salvek::shell
