// The host's copy of the user's keys: what it answers a page at the start (put back, remove, seed), its
// files read-checked (a cut or altered file is never used), kept across a fresh read, and the engine's
// store index checked before the engine opens it (a missing or altered manifest sets the store aside).
#include "shell/linux/kept_copy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "shell/linux/web_store.h"

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& tag)
      : dir(fs::temp_directory_path() / ("salvek-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
};

std::string read_all(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

void write_all(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(KeptDigest, MatchesThePagesFnvOverUtf8Bytes) {
  // The same values the page's keptDigest gives (frame/storage.test.ts holds them too).
  EXPECT_EQ(kept_digest(""), "0:811c9dc5");
  EXPECT_EQ(kept_digest("a"), "1:e40c292c");
  EXPECT_EQ(kept_digest("\xd8\xb5\xd9\x84\xd8\xa7\xd8\xa9"), "8:2612e5bd");  // "صلاة"
  EXPECT_NE(kept_digest("{\"city\":\"a\"}"), kept_digest("{\"city\":\"b\"}"));
}

TEST(KeptCopy, AnswersWhatThePageMustPutBackRemoveAndSeed) {
  Scratch scratch("kept");
  const fs::path folder = scratch.dir / "kept";
  {
    KeptCopy copy(folder);
    copy.load();
    ASSERT_TRUE(copy.keep("salvek.config", std::string("{\"city\":\"new\"}")).ok());
    ASSERT_TRUE(copy.keep("salvek.prayers", std::string("{}")).ok());
    ASSERT_TRUE(copy.keep("salvek.trackingStart", std::string("\"2026-12-01\"")).ok());
    ASSERT_TRUE(copy.keep("salvek.trackingStart", std::nullopt).ok());  // the user cleared it
    EXPECT_FALSE(copy.keep("other.key", std::string("x")).ok()) << "only the program's own keys";
    EXPECT_FALSE(copy.keep("salvek.a/b", std::string("x")).ok());
  }
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A fresh read (the next start) holds the same.
  KeptCopy copy(folder);
  copy.load();
  EXPECT_EQ(copy.size().first, 2u);
  struct Case {
    const char* what;
    std::map<std::string, std::string> held;
    std::map<std::string, std::string> put;
    std::vector<std::string> remove;
    std::vector<std::string> seed;
  };
  const Case cases[] = {
      {"a store that lost everything", {}, {{"salvek.config", "{\"city\":\"new\"}"}, {"salvek.prayers", "{}"}}, {}, {}},
      {"a store with an older value and the cleared key still there",
       {{"salvek.config", kept_digest("{\"city\":\"old\"}")},
        {"salvek.prayers", kept_digest("{}")},
        {"salvek.trackingStart", kept_digest("\"2026-12-01\"")}},
       {{"salvek.config", "{\"city\":\"new\"}"}},
       {"salvek.trackingStart"},
       {}},
      {"a store that holds what the copy holds, and a key the copy has not seen",
       {{"salvek.config", kept_digest("{\"city\":\"new\"}")},
        {"salvek.prayers", kept_digest("{}")},
        {"salvek.onboarding.v1", kept_digest("{}")}},
       {},
       {},
       {"salvek.onboarding.v1"}},
  };
  for (const auto& c : cases) {
    const KeptRestore restore = copy.restore_for(c.held);
    EXPECT_EQ(restore.put, c.put) << c.what;
    EXPECT_EQ(restore.remove, c.remove) << c.what;
    EXPECT_EQ(restore.seed, c.seed) << c.what;
  }
  // Later in a session the page's store is the newer one: every key it holds that differs is seeded.
  // So it is after an orderly quit (the engine wrote its store out), but for what the store lacks.
  using Standing = KeptCopy::Standing;
  const KeptRestore later = copy.restore_for(cases[1].held, Standing::Running);
  EXPECT_TRUE(later.put.empty());
  EXPECT_TRUE(later.remove.empty());
  EXPECT_EQ(later.seed, (std::vector<std::string>{"salvek.config", "salvek.trackingStart"}));
  const KeptRestore quit =
      copy.restore_for({{"salvek.config", kept_digest("{\"city\":\"old\"}")}}, Standing::AfterQuit);
  EXPECT_EQ(quit.put, (std::map<std::string, std::string>{{"salvek.prayers", "{}"}}));
  EXPECT_EQ(quit.seed, (std::vector<std::string>{"salvek.config"}));
  EXPECT_TRUE(copy.restore_for({}, Standing::Running).put.empty());

  // The note of an orderly quit is taken once.
  EXPECT_FALSE(take_orderly_quit(folder));
  ASSERT_TRUE(note_orderly_quit(folder));
  EXPECT_TRUE(take_orderly_quit(folder));
  EXPECT_FALSE(take_orderly_quit(folder));
}

TEST(KeptCopy, AFileThatDoesNotCheckIsNeverUsed) {
  Scratch scratch("kept-check");
  const fs::path folder = scratch.dir / "kept";
  {
    KeptCopy copy(folder);
    ASSERT_TRUE(copy.keep("salvek.config", std::string("{\"city\":\"kept\"}")).ok());
    ASSERT_TRUE(copy.keep("salvek.prayers", std::string("{\"a\":1}")).ok());
    ASSERT_TRUE(copy.keep("salvek.savedPlaces.v1", std::string("[1,2,3]")).ok());
  }
  const fs::path config = folder / kept_file_name("salvek.config");
  const fs::path prayers = folder / kept_file_name("salvek.prayers");
  const std::string whole = read_all(config);
  write_all(config, whole.substr(0, whole.size() - 3));  // cut
  std::string altered = read_all(prayers);
  altered.back() = '2';  // same size, other bytes
  write_all(prayers, altered);
  write_all(folder / ".salvek-abc.part", "half");  // a kill during a write

  KeptCopy copy(folder);
  copy.load();
  EXPECT_FALSE(fs::exists(folder / ".salvek-abc.part")) << "a temporary name left by a kill goes";
  const KeptRestore restore = copy.restore_for({});
  EXPECT_EQ(restore.put, (std::map<std::string, std::string>{{"salvek.savedPlaces.v1", "[1,2,3]"}}));

  // The format itself: a header the value must match, a removal without bytes.
  EXPECT_EQ(read_kept_file_text(kept_file_text(std::string("x\ny")))->value, "x\ny");
  EXPECT_TRUE(read_kept_file_text(kept_file_text(std::nullopt))->removed);
  EXPECT_FALSE(read_kept_file_text("salvek-kept 1 value 1:00000000\nx").has_value());
  EXPECT_FALSE(read_kept_file_text("").has_value());
}

TEST(KeptCopy, AFolderThatCannotBeWrittenIsAFailedKeep) {
  Scratch scratch("kept-unwritable");
  const fs::path folder = scratch.dir / "kept";
  KeptCopy copy(folder);
  ASSERT_TRUE(copy.keep("salvek.config", std::string("1")).ok());
  // Where the folder was, a file: no write can go there, for root neither.
  fs::remove_all(folder);
  write_all(folder, "not a folder");
  const auto failed = copy.keep("salvek.config", std::string("2"));
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("kept"), std::string::npos) << failed.error();
  EXPECT_EQ(read_all(folder), "not a folder");
}

// A manifest of the store's log format holding one record.
std::string manifest_with(const std::string& payload) {
  std::string record(7, '\0');
  record[4] = static_cast<char>(payload.size() & 0xff);
  record[5] = static_cast<char>(payload.size() >> 8);
  record[6] = 1;  // a full record
  record += payload;
  const std::uint32_t crc = store_record_checksum(record.data() + 6, payload.size() + 1);
  for (int i = 0; i < 4; ++i) record[i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return record;
}

TEST(WebStore, AnUnreadableIndexIsSetAsideWholeAndASoundOneStays) {
  // The CRC-32C of "123456789" is e3069283: the checksum is the store's own.
  const std::string digits = "123456789";
  const std::uint32_t crc = 0xe3069283u;
  EXPECT_EQ(store_record_checksum(digits.data(), digits.size()), ((crc >> 15) | (crc << 17)) + 0xa282ead8u);

  struct Case {
    const char* what;
    std::function<void(const fs::path& leveldb)> make;
    bool set_aside;
  };
  const std::string manifest = manifest_with("leveldb.BytewiseComparator some edits");
  const Case cases[] = {
      {"a sound store",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         write_all(db / "MANIFEST-000001", manifest);
       },
       false},
      {"a store that never wrote", [](const fs::path& db) { fs::remove(db / "000003.log"); }, false},
      {"CURRENT names a missing manifest", [&](const fs::path& db) { write_all(db / "CURRENT", "MANIFEST-000009\n"); },
       true},
      {"the manifest's bytes overwritten",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         write_all(db / "MANIFEST-000001", std::string(manifest.size(), 'Z'));
       },
       true},
      {"one byte of a record changed",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         std::string changed = manifest;
         changed[10] ^= 1;
         write_all(db / "MANIFEST-000001", changed);
       },
       true},
      {"CURRENT missing beside the data log", [](const fs::path&) {}, true},
  };
  for (const auto& c : cases) {
    Scratch scratch("web-store");
    const fs::path db = scratch.dir / "Local Storage" / "leveldb";
    fs::create_directories(db);
    write_all(db / "000003.log", "the data log");
    c.make(db);
    const auto aside = set_aside_unreadable_store(scratch.dir, 1'797'000'000'000);
    EXPECT_EQ(aside.has_value(), c.set_aside) << c.what;
    if (aside) {
      EXPECT_FALSE(fs::exists(scratch.dir / "Local Storage")) << c.what;
      EXPECT_EQ(aside->parent_path(), scratch.dir);
      EXPECT_EQ(aside->filename().string().rfind("Local Storage.unreadable-20", 0), 0u) << aside->string();
      EXPECT_EQ(read_all(*aside / "leveldb" / "000003.log"), "the data log") << "nothing of it deleted: " << c.what;
    } else {
      EXPECT_TRUE(fs::exists(db)) << c.what;
    }
  }
}

}  // namespace
}  // namespace salvek::shell
