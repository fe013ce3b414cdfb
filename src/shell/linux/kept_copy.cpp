/*
 * Turns a folder of one-file-per-key copies into a map, and deletes the folder on a separate call.
 * A file counts when its name decodes to an acceptable key and its text passes the header and
 * digest checks; one that fails is skipped and the rest are still read. The name and text writers
 * define the format, and the readers accept exactly what those writers would produce.
 */
#include "shell/linux/kept_copy.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "shell/linux/descriptor.h"
#include "shell/linux/key_store.h"

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFilePrefix = "k-";
constexpr std::string_view kMagic = "salvek-kept 1 ";

constexpr std::string_view kOrderlyQuitName = "orderly-quit";

// A key of the copy: printable ASCII (what the copy ever wrote); the keeper judges it further.
bool valid_key(std::string_view key) {
  if (key.empty() || key.size() > 120) return false;
  for (const char c : key) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

std::optional<std::string> key_of_file(std::string_view name) {
  const std::string_view full = name;
  if (name.substr(0, kFilePrefix.size()) != kFilePrefix) return std::nullopt;
  name.remove_prefix(kFilePrefix.size());
  if (name.size() % 2 != 0) return std::nullopt;
  std::string key;
  for (std::size_t i = 0; i < name.size(); i += 2) {
    unsigned value = 0;
    // from_chars stops at the first foreign character without an error, so "4g" is caught by `end`
    // falling short of two digits.
    const auto [end, error] = std::from_chars(name.data() + i, name.data() + i + 2, value, 16);
    if (error != std::errc() || end != name.data() + i + 2) return std::nullopt;
    key.push_back(static_cast<char>(value));
  }
  // from_chars also takes "6B", while kept_file_name writes "6b". Encoding the key again and
  // comparing refuses the second spelling, so no two files give the same key.
  if (!valid_key(key) || kept_file_name(key) != full) return std::nullopt;
  return key;
}

}  // namespace

std::string kept_file_name(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kFilePrefix);
  for (const char c : key) {
    // Without the cast a byte from 0x80 up could be negative and index before kHex. A "k" (0x6b)
    // becomes "6b".
    name.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    name.push_back(kHex[static_cast<unsigned char>(c) & 15]);
  }
  return name;
}

std::string kept_file_text(const std::optional<std::string>& text) {
  const std::string_view value = text ? std::string_view(*text) : std::string_view();
  std::string out(kMagic);
  out += text ? "value " : "removed ";
  out += text_digest(value);
  out += '\n';
  out += value;
  return out;
}

std::optional<KeptFile> read_kept_file_text(std::string_view file_text) {
  if (file_text.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const auto line_end = file_text.find('\n');
  if (line_end == std::string_view::npos) return std::nullopt;
  std::string_view header = file_text.substr(kMagic.size(), line_end - kMagic.size());
  const std::string_view value = file_text.substr(line_end + 1);
  KeptFile file;
  if (header.substr(0, 6) == "value ") {
    header.remove_prefix(6);
  } else if (header.substr(0, 8) == "removed ") {
    header.remove_prefix(8);
    file.removed = true;
  } else {
    return std::nullopt;
  }
  // The digest holds the byte count too, so a shortened value fails. A removal has no bytes and
  // thus the digest "0:811c9dc5".
  if (header != text_digest(value) || (file.removed && !value.empty())) return std::nullopt;
  file.value = std::string(value);
  return file;
}

FormerCopy read_former_copy(const fs::path& folder) {
  FormerCopy out;
  std::error_code error;
  // A missing folder sets `error` and the loop never starts; an error on the way ends it with the
  // entries read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name == kOrderlyQuitName) {
      out.after_quit = true;
      continue;
    }
    const auto key = key_of_file(name);
    if (!key) continue;
    const auto text = read_whole_file(it->path());
    const auto file = text ? read_kept_file_text(*text) : std::nullopt;
    if (!file) {
      std::fprintf(stderr, "former copy: %s does not check; it is not used\n", it->path().c_str());
      continue;
    }
    // A removal still gets its entry, holding nullopt, so it stays apart from a key without a
    // file.
    out.entries[*key] = file->removed ? std::nullopt : std::optional<std::string>(file->value);
  }
  return out;
}

bool remove_former_copy(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  return !error;
}

}  // namespace salvek::shell
