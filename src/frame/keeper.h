// The keeper of the user's stored keys: one durable store on the host (shell::KeyStore) that every
// page's web storage is a view of. The rule, whatever ended the last run:
//   - a write reaches the keeper through `keep_stored_value`, on the host's one ordered worker, so the
//     pages' writes are kept in the order the pages made them; its reply comes once it is on the disk,
//     and a save is announced only after that;
//   - at the session's first page start (`restore_stored_values`) the keeper's values replace what the
//     engine's store holds of the same keys, and a key the keeper holds as removed is removed; only a key
//     the keeper never held is taken from the page (written through). Nothing else decides.
// Pages that start while another page is being brought in line wait for it; later in the session the
// pages' store is the keeper's view and nothing is put back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "shell/linux/key_store.h"

namespace salvek::frame {

// The largest value the keeper takes, key and text together: the engine's web storage holds no more
// for the origin, so nothing larger could ever be put back into a page.
inline constexpr std::size_t kKeptValueMaxBytes = std::size_t{10} * 1024 * 1024;
// How long a page's start waits for another page being brought in line before it does that itself.
inline constexpr std::int64_t kKeeperSyncGraceMs = 10'000;

// A key the keeper takes: one of the program's own ("salvek." and printable ASCII, 120 bytes at most).
bool is_keeper_key(std::string_view key);

// What the keeper holds of one key, in memory: the digest of its text, or a removal.
struct KeptEntry {
  bool removed = false;
  std::string digest;
  std::size_t bytes = 0;
};

// What a page does to its web storage at its start, and the keys it writes through.
struct KeeperSync {
  std::map<std::string, std::string> put;
  std::vector<std::string> remove;
  std::vector<std::string> seed;
};

// Texts from this size on are changed through `keep_stored_change` once a page knows their version.
inline constexpr std::size_t kKeptChangeFromBytes = std::size_t{64} * 1024;

// The UTF-8 byte offset of `units` UTF-16 code units into `text`; nullopt past its end or inside a
// character's bytes (a code unit offset between the two halves of a pair, too).
std::optional<std::size_t> utf8_offset_of_units(std::string_view text, std::size_t units);

class Keeper {
 public:
  // Opens the store in `folder` (owner-only; made when missing). The previous format's copy folder, when
  // there is one, is taken into a store that holds nothing yet.
  Keeper(const std::filesystem::path& folder, std::filesystem::path former_folder);

  // Why nothing can be kept, or empty.
  const std::string& unavailable() const { return unavailable_; }

  // Keeps one key's text (nullopt: its removal), on the disk when it returns; the key's new version.
  shell::Result<std::uint64_t> keep(const std::string& key, const std::optional<std::string>& text);
  // Keeps a change of a key's text made by a page that holds the text of `version`: `remove` code units
  // (UTF-16, as the pages count) from `at` replaced by `insert`. Refused, changing nothing, when the
  // keeper's text is not of that version any more or the change does not fit it.
  shell::Result<std::uint64_t> keep_change(const std::string& key, std::uint64_t version, std::size_t at,
                                           std::size_t remove, const std::string& insert);
  // The version of each key's text in this session (0 until the session's first write of it).
  std::uint64_t version(const std::string& key) const;
  // The versions of the texts large enough to be changed through `keep_change` that the page holds as
  // the keeper does (`held`: key -> digest) or is given now (`put`).
  std::map<std::string, std::uint64_t> large_versions(const std::map<std::string, std::string>& held,
                                                      const std::map<std::string, std::string>& put) const;

  // The changes that bring a page's store (key -> digest of its text) in line with the keeper. At the
  // session's first start of a new store the previous copy is folded in first, by its own rule.
  KeeperSync sync_for(const std::map<std::string, std::string>& held);
  // The page brought in line has written its seeds through: a new store now holds a whole profile.
  void synced();

  const std::map<std::string, KeptEntry>& entries() const { return entries_; }

 private:
  void fold_in_former(const std::map<std::string, std::string>& held);

  std::filesystem::path former_folder_;
  std::unique_ptr<shell::KeyStore> store_;
  std::string unavailable_;
  std::map<std::string, KeptEntry> entries_;
  std::map<std::string, std::uint64_t> versions_;
  bool whole_ = false;  // the store holds a whole profile (a new one holds none until its first sync)
  bool former_after_quit_ = false;
};

// The keeper and the session's state around it, shared by the commands.
struct KeeperState {
  KeeperState(const std::filesystem::path& folder, std::filesystem::path former) : keeper(folder, std::move(former)) {}
  Keeper keeper;
  // The unreadable web store moved aside before the engine opened the profile.
  std::optional<std::filesystem::path> set_aside;
  enum class Phase { Fresh, Syncing, Synced };
  Phase phase = Phase::Fresh;
  std::string syncing_window;
  std::int64_t sync_started_ms = 0;
  bool restored = false;  // something was put back in this session
  bool told = false;      // the main window has shown it
};

// Before the engine opens the profile: sets an unreadable store aside and opens the keeper.
void prepare_keeper(const shell::AppPtr& app, const std::filesystem::path& profile_dir,
                    const std::filesystem::path& keeper_dir, const std::filesystem::path& former_dir);

// Whether the keeper can keep a write (for the profile's storage check).
bool keeper_keeps(const shell::AppPtr& app);

shell::Result<commands::Body> read_keep_stored_value(const shell::AppPtr& app, const shell::CommandRequest& request);
shell::Result<commands::Body> read_keep_stored_change(const shell::AppPtr& app, const shell::CommandRequest& request);
shell::Result<commands::Body> read_restore_stored_values(const shell::AppPtr& app,
                                                         const shell::CommandRequest& request);

}  // namespace salvek::frame
