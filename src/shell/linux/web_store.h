// The engine's local store ("Local Storage/leveldb" in the web profile), checked before the engine opens
// it. The engine deletes a store it cannot open and starts an empty one; a store whose index cannot be
// read is therefore moved aside first, whole and under its date, so that nothing of it is destroyed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace salvek::shell {

// Empty when the store can be opened (or there is none); else why its index cannot be read.
std::string unreadable_store_reason(const std::filesystem::path& leveldb_folder);

// Checks "<profile>/Local Storage/leveldb"; an unreadable store's "Local Storage" folder is renamed to
// "Local Storage.unreadable-<YYYY-MM-DD-HHMMSS>" (local time of `now_unix_ms`). The new path, or nullopt
// when nothing was set aside (the reason and any failure go to standard error).
std::optional<std::filesystem::path> set_aside_unreadable_store(const std::filesystem::path& profile_dir,
                                                                std::int64_t now_unix_ms);

// Removes every store set aside but the newest ("Local Storage.unreadable-<date>" sorts by its date):
// what they held is in the keeper, and the newest stays for a look. The names removed.
std::vector<std::string> remove_older_set_aside_stores(const std::filesystem::path& profile_dir);

// The masked CRC-32C of the store's log records.
std::uint32_t store_record_checksum(const char* data, std::size_t size);

}  // namespace salvek::shell
