#include "shell/linux/kept_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include "shell/linux/descriptor.h"
#include "shell/linux/user_files.h"

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFilePrefix = "k-";
constexpr std::string_view kMagic = "salvek-kept 1 ";

std::string errno_text(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

std::string random_suffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out(8, 'x');
  for (auto& c : out) c = kChars[random() % (sizeof kChars - 1)];
  return out;
}

// A key the copy takes: one of the program's own ("salvek." and printable ASCII), short enough that
// its file name stays within a name's 255 bytes.
bool valid_key(std::string_view key) {
  if (key.size() <= 7 || key.size() > 120 || key.substr(0, 7) != "salvek.") return false;
  for (const char c : key) {
    if (c <= 0x20 || c >= 0x7f || c == '/') return false;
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
    const auto [end, error] = std::from_chars(name.data() + i, name.data() + i + 2, value, 16);
    if (error != std::errc() || end != name.data() + i + 2) return std::nullopt;
    key.push_back(static_cast<char>(value));
  }
  if (!valid_key(key) || kept_file_name(key) != full) return std::nullopt;
  return key;
}

}  // namespace

std::string kept_digest(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return std::to_string(bytes.size()) + ":" + hex;
}

std::string kept_file_name(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name(kFilePrefix);
  for (const char c : key) {
    name.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    name.push_back(kHex[static_cast<unsigned char>(c) & 15]);
  }
  return name;
}

std::string kept_file_text(const std::optional<std::string>& text) {
  const std::string_view value = text ? std::string_view(*text) : std::string_view();
  std::string out(kMagic);
  out += text ? "value " : "removed ";
  out += kept_digest(value);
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
  if (header != kept_digest(value) || (file.removed && !value.empty())) return std::nullopt;
  file.value = std::string(value);
  return file;
}

Status replace_file_durably(const fs::path& folder, const std::string& name, std::string_view bytes) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd() < 0) return make_error(errno_text("open the folder"));
  std::string temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temporary = ".salvek-" + random_suffix() + ".part";
    fd = ::openat(dir.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return make_error(errno_text("create"));
  }
  if (fd < 0) return make_error("no free temporary name");
  Descriptor file(fd);
  const bool written = write_fully(file.fd(), bytes);
  const int write_errno = errno;
  const bool synced = written && ::fsync(file.fd()) == 0;
  const bool closed = file.close();
  if (!written || !synced || !closed) {
    const std::string why = !written ? std::strerror(write_errno) : errno_text(!synced ? "fsync" : "close");
    (void)::unlinkat(dir.fd(), temporary.c_str(), 0);
    return make_error(!written ? "write: " + why : why);
  }
  if (::renameat(dir.fd(), temporary.c_str(), dir.fd(), name.c_str()) != 0) {
    const std::string why = errno_text("rename");
    (void)::unlinkat(dir.fd(), temporary.c_str(), 0);
    return make_error(why);
  }
  if (::fsync(dir.fd()) != 0) return make_error(errno_text("fsync the folder"));
  return {};
}

KeptCopy::KeptCopy(fs::path folder) : folder_(std::move(folder)) {}

void KeptCopy::load() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.front() == '.') {
      // A temporary name left by a kill: never the kept file itself.
      std::error_code ignored;
      fs::remove(it->path(), ignored);
      continue;
    }
    const auto key = key_of_file(name);
    if (!key) continue;
    const auto text = read_whole_file(it->path());
    const auto file = text ? read_kept_file_text(*text) : std::nullopt;
    if (!file) {
      std::fprintf(stderr, "kept copy: %s does not check; it is not used\n", it->path().c_str());
      continue;
    }
    entries_[*key] = Entry{file->removed, kept_digest(file->value), text->size()};
  }
}

Status KeptCopy::keep(const std::string& key, const std::optional<std::string>& text) {
  if (!valid_key(key)) return make_error("not a stored key of the program");
  std::lock_guard lock(mutex_);
  if (auto folder = ensure_private_folder(folder_); !folder) {
    std::error_code error;
    fs::create_directories(folder_.parent_path(), error);
    if (auto again = ensure_private_folder(folder_); !again) return again;
  }
  const std::string file_text = kept_file_text(text);
  if (auto written = replace_file_durably(folder_, kept_file_name(key), file_text); !written) {
    return make_error("the kept copy of " + key + " could not be written: " + written.error());
  }
  entries_[key] = Entry{!text.has_value(), kept_digest(text ? std::string_view(*text) : ""), file_text.size()};
  return {};
}

Result<std::string> KeptCopy::read_value(const std::string& key) const {
  const auto text = read_whole_file(folder_ / kept_file_name(key));
  const auto file = text ? read_kept_file_text(*text) : std::nullopt;
  if (!file || file->removed) return make_error("the kept copy of " + key + " cannot be read");
  return file->value;
}

KeptRestore KeptCopy::restore_for(const std::map<std::string, std::string>& held, Standing standing) {
  std::lock_guard lock(mutex_);
  KeptRestore out;
  for (const auto& [key, entry] : entries_) {
    const auto page = held.find(key);
    const bool same = entry.removed ? page == held.end() : page != held.end() && page->second == entry.digest;
    if (same) continue;
    const bool lost = !entry.removed && page == held.end();
    if (standing == Standing::Running || (standing == Standing::AfterQuit && !lost)) {
      if (page != held.end()) out.seed.push_back(key);
      continue;
    }
    if (entry.removed) {
      out.remove.push_back(key);
      continue;
    }
    auto value = read_value(key);
    if (!value) {
      std::fprintf(stderr, "kept copy: %s\n", value.error().c_str());
      continue;
    }
    out.put.emplace(key, std::move(value).value());
  }
  for (const auto& [key, digest] : held) {
    if (valid_key(key) && !entries_.count(key)) out.seed.push_back(key);
  }
  return out;
}

bool note_orderly_quit(const fs::path& folder) {
  if (!ensure_private_folder(folder)) return false;
  return replace_file_durably(folder, kOrderlyQuitName, "").ok();
}

bool take_orderly_quit(const fs::path& folder) {
  const fs::path note = folder / kOrderlyQuitName;
  const bool noted = ::unlink(note.c_str()) == 0;
  if (noted) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return noted;
}

std::pair<std::size_t, std::uint64_t> KeptCopy::size() const {
  std::lock_guard lock(mutex_);
  std::size_t keys = 0;
  std::uint64_t bytes = 0;
  for (const auto& [key, entry] : entries_) {
    if (!entry.removed) ++keys;
    bytes += entry.file_bytes;
  }
  return {keys, bytes};
}

}  // namespace salvek::shell
