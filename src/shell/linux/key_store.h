// A durable store of texts by key in one SQLite file: every change is one transaction committed to the
// disk (write-ahead log, a full synchronous commit) before the call returns, and a removal is kept as a
// mark of its own, so that "removed" and "never written" stay apart. One writer: a KeyStore is used from
// one thread at a time (the caller orders its calls).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

struct sqlite3;

namespace salvek::shell {

// FNV-1a (32 bits) of the bytes with their count, as "<bytes>:<8 hex digits>": how a page and the host
// compare a text without sending it (the pages compute the same over a value's UTF-8 bytes).
std::string text_digest(std::string_view bytes);

class KeyStore {
 public:
  // What the store holds of one key: its text, or nullopt for a key that was removed.
  using Value = std::optional<std::string>;
  struct Change {
    std::string key;
    Value value;
  };

  // Opens (or makes, owner-only) the file; the error names the file and why.
  static Result<std::unique_ptr<KeyStore>> open(const std::filesystem::path& file);
  ~KeyStore();
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;

  // One transaction for all the changes, on the disk when it returns; on failure none of them is kept.
  Status write(const std::vector<Change>& changes);

  // Every key with its value or removal mark.
  Result<std::map<std::string, Value>> read_all() const;
  // One key's value; nullopt inside when it was removed or never written.
  Result<Value> read(std::string_view key) const;

  // Small named values of the store's own (its format, a migration's mark).
  Result<std::optional<std::string>> note(std::string_view name) const;
  Status set_note(std::string_view name, std::string_view value);

  const std::filesystem::path& file() const { return file_; }

 private:
  KeyStore(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
  Status exec(const char* sql);
  std::string failure(std::string_view step) const;

  sqlite3* db_;
  std::filesystem::path file_;
};

}  // namespace salvek::shell
