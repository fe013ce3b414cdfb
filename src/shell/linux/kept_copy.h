// The copy of the user's stored keys that earlier versions kept beside the web profile, one file per key,
// "k-<hex of the key>": a header line "salvek-kept 1 <value|removed> <bytes>:<digest>" and the value's
// bytes; and the note "orderly-quit" an orderly quit left there. Read once, to be taken into the keeper
// that replaced it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace salvek::shell {

struct FormerCopy {
  // Every file that checks: the key's text, or nullopt for a removal.
  std::map<std::string, std::optional<std::string>> entries;
  // The last run of that version ended in an orderly quit, which had written the engine's store out.
  bool after_quit = false;
};

// Reads the folder (nothing when it is missing); files that do not check are named on standard error.
FormerCopy read_former_copy(const std::filesystem::path& folder);
// Removes the folder once what it held is kept elsewhere; false when something of it stays.
bool remove_former_copy(const std::filesystem::path& folder);

// The file name of a key in the copy's folder, the file's text for a value (or a removal), and back.
std::string kept_file_name(std::string_view key);
std::string kept_file_text(const std::optional<std::string>& text);
struct KeptFile {
  bool removed = false;
  std::string value;
};
std::optional<KeptFile> read_kept_file_text(std::string_view file_text);

}  // namespace salvek::shell
