// The host's own copy of the user's stored keys, beside the web profile and apart from the engine's store.
//
// The engine takes a page's write into memory and puts it on the disk seconds later, and it drops a store
// it cannot read; so every write of a user's key also reaches this copy, which is on the disk (the file
// and its folder flushed) before the page calls the save done. At the start the pages compare what the
// engine loaded with this copy and put back what the engine lost.
//
// One file per key, "k-<hex of the key>": a header line "salvek-kept 1 <value|removed> <bytes> <digest>"
// and the value's bytes. A file is replaced whole (a hidden temporary name, flushed, renamed over the
// old one, the folder flushed), so a kill leaves the old file or the new one. A file whose header, size
// or digest does not check is not used and stays on the disk until the key is written again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace salvek::shell {

// FNV-1a (32 bits) of the bytes with their count, as "<bytes>:<8 hex digits>"; the pages compute the
// same over a value's UTF-8 bytes.
std::string kept_digest(std::string_view bytes);

// What a page should do to its web storage so that it holds what the copy holds.
struct KeptRestore {
  std::map<std::string, std::string> put;  // keys lost or older in the page's storage, with the kept text
  std::vector<std::string> remove;         // keys the user removed that the page's storage still holds
  std::vector<std::string> seed;           // keys the copy does not hold yet: the page writes them through
};

class KeptCopy {
 public:
  explicit KeptCopy(std::filesystem::path folder);

  // Reads every file once (the start); a file that does not check is reported on standard error.
  void load();

  // Writes the key's text (or its removal) and flushes it to the disk; the error text on failure.
  Status keep(const std::string& key, const std::optional<std::string>& text);

  // How the page's store stands to the copy when it asks.
  enum class Standing {
    // The session's start after a kill, a power cut or the display's end: the engine may have lost the
    // last seconds, the copy holds what was announced; what differs is put back.
    AfterLoss,
    // The session's start after an orderly quit, which wrote the engine's store out: what the store
    // lacks is put back (a removed or new store), what it holds otherwise is the newer and is seeded.
    AfterQuit,
    // Later in the session: the page's store is the newer one; what differs is seeded.
    Running,
  };
  // Compares the page's keys (key -> kept_digest of its text) with the copy.
  KeptRestore restore_for(const std::map<std::string, std::string>& held, Standing standing = Standing::AfterLoss);

  // Number of keys with a value, and the bytes their files hold (header included).
  std::pair<std::size_t, std::uint64_t> size() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Entry {
    bool removed = false;
    std::string digest;
    std::uint64_t file_bytes = 0;
  };
  Result<std::string> read_value(const std::string& key) const;

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The note of an orderly quit, in the copy's folder: written once the engine's store is written out,
// taken away at the next start (a kill after that start leaves none).
inline constexpr const char* kOrderlyQuitName = "orderly-quit";
// Writes the note (flushed); false when it could not be written.
bool note_orderly_quit(const std::filesystem::path& folder);
// Whether the last run noted its orderly quit; the note is removed (flushed) either way.
bool take_orderly_quit(const std::filesystem::path& folder);

// The file name of a key in the copy's folder.
std::string kept_file_name(std::string_view key);
// The file's text for a value (or a removal); and back: nullopt when the text does not check.
std::string kept_file_text(const std::optional<std::string>& text);
struct KeptFile {
  bool removed = false;
  std::string value;
};
std::optional<KeptFile> read_kept_file_text(std::string_view file_text);

// Writes `bytes` to `folder/name` whole: a hidden owner-only temporary name in the folder, flushed,
// renamed over `name`, the folder flushed. Nothing under `name` is ever a part of the bytes.
Status replace_file_durably(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

}  // namespace salvek::shell
