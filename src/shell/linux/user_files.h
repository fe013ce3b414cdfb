// Checks on what the shell keeps for the user on this machine: the private folder of the
// single-instance lock and socket, the user behind a local socket, and the web profile's folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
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

// The room a write of the web storage needs on the profile's file system: the engine's store appends to
// its log and later rewrites it whole, and a page may hold a few MiB.
inline constexpr std::uint64_t kProfileWriteRoomBytes = std::uint64_t{8} << 20;

// Whether an existing `folder` keeps a write now: its file system is not mounted read-only, has at least
// `room_bytes` free, and a probe file of a few KiB can be written there (and is removed). Otherwise the
// reason ("<folder>: only 4096 bytes free").
Status check_folder_keeps_writes(const std::filesystem::path& folder, std::uint64_t room_bytes);

}  // namespace salvek::shell
