// The host's copy of the user's stored keys as the pages reach it: `keep_stored_value` writes one key
// through (its reply comes once the copy is on the disk), `restore_stored_values` compares a page's
// keys with the copy at the page's start and answers what the page puts back.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "commands/command.h"
#include "shell/linux/kept_copy.h"

namespace salvek::frame {

struct KeptStorage {
  explicit KeptStorage(std::filesystem::path folder) : copy(std::move(folder)) {}
  shell::KeptCopy copy;
  // The unreadable web store moved aside before the engine opened the profile.
  std::optional<std::filesystem::path> set_aside;
  std::mutex mutex;
  bool started = false;     // the main window's first restore, the session's one, has been answered
  bool after_quit = false;  // the last run ended in an orderly quit
  bool restored = false;    // something was put back in this session
  bool told = false;        // the main window has shown that
};

// Before the engine opens the profile: sets an unreadable store aside, reads the copy and registers it.
void prepare_kept_storage(const shell::AppPtr& app, const std::filesystem::path& profile_dir,
                          const std::filesystem::path& kept_dir);

// After the orderly quit has written the engine's store out: notes it for the next start.
void note_orderly_quit(const std::filesystem::path& kept_dir);

shell::Result<commands::Body> read_keep_stored_value(const shell::AppPtr& app, const shell::CommandRequest& request);
shell::Result<commands::Body> read_restore_stored_values(const shell::AppPtr& app,
                                                         const shell::CommandRequest& request);

}  // namespace salvek::frame
