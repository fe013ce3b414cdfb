#include "shell/linux/web_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>

#include "shell/linux/descriptor.h"

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

// The store's log format: blocks of 32 KiB; a record is a 7-byte header (masked CRC-32C, length,
// type) and its bytes; a block's tail shorter than a header is zeros.
constexpr std::size_t kBlockBytes = 32768;
constexpr std::size_t kHeaderBytes = 7;
constexpr std::uint32_t kMaskDelta = 0xa282ead8u;

std::array<std::uint32_t, 256> crc32c_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82f63b78u : c >> 1;
    table[i] = c;
  }
  return table;
}

std::uint32_t crc32c(const unsigned char* data, std::size_t size) {
  static const auto table = crc32c_table();
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::uint32_t little_endian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Empty when every record of the manifest checks and there is at least one; a record cut by the file's
// end (a header or its bytes) is the writer's death and ends the log, as the store's reader has it.
std::string manifest_reason(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t records = 0;
  for (std::size_t block = 0; block < bytes.size(); block += kBlockBytes) {
    const std::size_t block_end = std::min(bytes.size(), block + kBlockBytes);
    std::size_t at = block;
    while (block_end - at >= kHeaderBytes) {
      const std::uint32_t stored = little_endian(data + at, 4);
      const std::uint32_t length = little_endian(data + at + 4, 2);
      const unsigned char type = data[at + 6];
      if (stored == 0 && length == 0 && type == 0) break;  // zeros to the block's end
      if (at + kHeaderBytes + length > block_end) {
        // Past the file's end: the writer died in the middle of its last record, which the store's own
        // reader takes as the end of the log. Inside the file it is damage.
        if (block_end == bytes.size()) break;
        return "a manifest record is cut";
      }
      if (type < 1 || type > 4) return "a manifest record has no known type";
      if (store_record_checksum(bytes.data() + at + 6, length + 1) != stored) {
        return "a manifest record does not match its checksum";
      }
      ++records;
      at += kHeaderBytes + length;
    }
  }
  return records == 0 ? "the manifest holds no record" : "";
}

std::string local_date_time(std::int64_t now_unix_ms) {
  const std::time_t seconds = static_cast<std::time_t>(now_unix_ms / 1000);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::uint32_t store_record_checksum(const char* data, std::size_t size) {
  const std::uint32_t crc = crc32c(reinterpret_cast<const unsigned char*>(data), size);
  return ((crc >> 15) | (crc << 17)) + kMaskDelta;
}

std::string unreadable_store_reason(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return "";
  const auto current = read_whole_file(folder / "CURRENT");
  if (!current) {
    // A store that never wrote anything has no index yet; one with tables or logs needs it.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const auto ext = it->path().extension();
      if (ext == ".ldb" || ext == ".log" || ext == ".sst") return "CURRENT is missing";
    }
    return "";
  }
  std::string name = *current;
  if (name.empty() || name.back() != '\n') return "CURRENT is not a manifest's name";
  name.pop_back();
  if (name.rfind("MANIFEST-", 0) != 0 || name.find('/') != std::string::npos) return "CURRENT is not a manifest's name";
  const auto manifest = read_whole_file(folder / name);
  if (!manifest) return "CURRENT names " + name + ", which is missing";
  if (auto reason = manifest_reason(*manifest); !reason.empty()) return name + ": " + reason;
  return "";
}

std::vector<std::string> remove_older_set_aside_stores(const fs::path& profile_dir) {
  static constexpr std::string_view kStem = "Local Storage.unreadable-";
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(profile_dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kStem, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (!names.empty()) names.pop_back();
  std::vector<std::string> removed;
  for (const auto& name : names) {
    std::error_code failed;
    fs::remove_all(profile_dir / name, failed);
    if (!failed) removed.push_back(name);
  }
  return removed;
}

std::optional<fs::path> set_aside_unreadable_store(const fs::path& profile_dir, std::int64_t now_unix_ms) {
  const fs::path store = profile_dir / "Local Storage";
  const std::string reason = unreadable_store_reason(store / "leveldb");
  if (reason.empty()) return std::nullopt;
  const std::string stem = "Local Storage.unreadable-" + local_date_time(now_unix_ms);
  fs::path aside = profile_dir / stem;
  for (int n = 2; fs::exists(fs::symlink_status(aside)) && n < 100; ++n) {
    aside = profile_dir / (stem + "-" + std::to_string(n));
  }
  if (std::rename(store.c_str(), aside.c_str()) != 0) {
    std::fprintf(stderr, "web store: cannot be read (%s) and cannot be set aside: %s\n", reason.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  std::fprintf(stderr, "web store: cannot be read (%s); set aside as %s, a new one is made\n", reason.c_str(),
               aside.c_str());
  return aside;
}

}  // namespace salvek::shell
