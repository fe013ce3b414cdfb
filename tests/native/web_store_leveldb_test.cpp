// The store check against the engine's own store format, written and read by the LevelDB library: a
// manifest cut in the middle of a record being appended opens whole (with paranoid checks) and is not set aside;
// a manifest whose record bytes changed fails to open and is.
#include <gtest/gtest.h>
#include <leveldb/db.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "shell/linux/web_store.h"

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

fs::path manifest_of(const fs::path& db) {
  std::string name = read_all(db / "CURRENT");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return db / name;
}

// Opens the store as the engine would, with every check on; the number of keys it reads, or -1.
int keys_read(const fs::path& db) {
  leveldb::Options options;
  options.paranoid_checks = true;
  leveldb::DB* raw = nullptr;
  if (!leveldb::DB::Open(options, db.string(), &raw).ok()) return -1;
  std::unique_ptr<leveldb::DB> opened(raw);
  std::unique_ptr<leveldb::Iterator> it(opened->NewIterator(leveldb::ReadOptions()));
  int n = 0;
  for (it->SeekToFirst(); it->Valid(); it->Next()) ++n;
  return it->status().ok() ? n : -1;
}

TEST(WebStoreAgainstLevelDb, ACutLastRecordIsTheWritersDeathAChangedOneIsDamage) {
  const fs::path root = fs::temp_directory_path() / ("salvek-leveldb-" + std::to_string(::getpid()));
  for (const bool cut : {true, false}) {
    fs::remove_all(root);
    const fs::path db = root / "Local Storage" / "leveldb";
    fs::create_directories(db.parent_path());
    {
      leveldb::Options options;
      options.create_if_missing = true;
      leveldb::DB* raw = nullptr;
      ASSERT_TRUE(leveldb::DB::Open(options, db.string(), &raw).ok());
      std::unique_ptr<leveldb::DB> opened(raw);
      for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(opened->Put(leveldb::WriteOptions(), "key" + std::to_string(i), std::string(100, 'v')).ok());
      }
      // Each flush of the memory table appends an edit to the manifest.
      opened->CompactRange(nullptr, nullptr);
    }
    const fs::path manifest = manifest_of(db);
    std::string bytes = read_all(manifest);
    ASSERT_GT(bytes.size(), 20u);
    if (cut) {
      // A kill in the middle of appending the next edit: its header and the first of its bytes.
      std::string half(7, '\0');
      half[0] = 0x12;
      half[4] = static_cast<char>(200);  // 200 bytes said, 40 there
      half[6] = 1;
      bytes += half + std::string(40, 'e');
    } else {
      bytes[bytes.size() - 2] ^= 0x55;
    }
    std::ofstream(manifest, std::ios::binary | std::ios::trunc) << bytes;
    const std::string reason = unreadable_store_reason(db);
    const auto aside = set_aside_unreadable_store(root, 1'797'000'000'000);
    if (cut) {
      EXPECT_EQ(reason, "");
      EXPECT_FALSE(aside.has_value());
      EXPECT_EQ(keys_read(db), 15) << "the library opens it whole";
    } else {
      EXPECT_NE(reason, "");
      ASSERT_TRUE(aside.has_value());
      EXPECT_EQ(keys_read(*aside / "leveldb"), -1) << "the library refuses it too";
    }
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace salvek::shell
