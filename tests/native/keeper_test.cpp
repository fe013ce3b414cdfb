// The keeper of the user's keys: its store (texts and removals on the disk, a failed write rolled back),
// what it answers the session's first page (its values win, its removals remove, what it never held is
// taken from the page), an earlier version's copy taken in once, and the engine's store index checked
// before the engine opens it (only what its own reader cannot open is set aside).
#include "frame/keeper.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "shell/linux/kept_copy.h"
#include "shell/linux/key_store.h"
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

TEST(TextDigest, MatchesThePagesFnvOverUtf8Bytes) {
  // The same values the page's keptDigest gives (frame/storage.test.ts holds them too).
  EXPECT_EQ(text_digest(""), "0:811c9dc5");
  EXPECT_EQ(text_digest("a"), "1:e40c292c");
  EXPECT_EQ(text_digest("\xd8\xb5\xd9\x84\xd8\xa7\xd8\xa9"), "8:2612e5bd");  // "صلاة"
  EXPECT_NE(text_digest("{\"city\":\"a\"}"), text_digest("{\"city\":\"b\"}"));
}

// The pages send every key of theirs the host should keep; the host takes only keys of its own shape.
// Each key the pages name (with a variable tail, its fixed head) must be one the host takes, or its
// saves would be refused.
TEST(KeeperKey, TakesEveryKeyThePagesName) {
  std::vector<std::string> keys;
  for (const char* relative : {"web/frame/keys.ts", "web/strict/audio/store.ts"}) {
    std::ifstream in(std::filesystem::path(SALVEK_SOURCE_DIR) / relative);
    ASSERT_TRUE(in) << relative;
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex literal(R"(['`](salvek\.[^'`$]*))");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), literal); it != std::sregex_iterator(); ++it) {
      keys.push_back((*it)[1].str());
    }
  }
  ASSERT_GT(keys.size(), 40U);  // the files still hold the keys
  for (const auto& key : keys) {
    std::string whole = key;
    if (whole.back() == '.') whole += "x";  // a head such as "salvek.places." takes a tail
    EXPECT_TRUE(frame::is_keeper_key(whole)) << whole;
  }
  for (const std::string& refused : {std::string("salvek."), std::string("other.key"), std::string("salvek.a b"),
                                     "salvek." + std::string(114, 'k')}) {
    EXPECT_FALSE(frame::is_keeper_key(refused)) << refused;
  }
}

TEST(KeyStore, KeepsTextsAndRemovalsAcrossAnOpenAndRollsBackAFailedWrite) {
  Scratch scratch("key-store");
  const fs::path file = scratch.dir / "keys.sqlite";
  const std::string big(3'000'000, 'r');
  {
    auto store = KeyStore::open(file);
    ASSERT_TRUE(store.ok()) << store.error();
    ASSERT_TRUE(store.value()->write({{"a", std::string("1")}, {"b", std::string("")}, {"big", big}}).ok());
    ASSERT_TRUE(store.value()->write({{"a", std::nullopt}}).ok());
    ASSERT_TRUE(store.value()->set_note("whole", "1").ok());
  }
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto store = KeyStore::open(file);
  ASSERT_TRUE(store.ok()) << store.error();
  const auto all = store.value()->read_all();
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value(), (std::map<std::string, KeyStore::Value>{{"a", std::nullopt}, {"b", ""}, {"big", big}}))
      << "a removal and an empty text stay apart";
  EXPECT_EQ(store.value()->read("b").value(), std::optional<std::string>(""));
  EXPECT_FALSE(store.value()->read("never").value().has_value());
  EXPECT_EQ(store.value()->note("whole").value(), std::optional<std::string>("1"));
  EXPECT_FALSE(store.value()->note("other").value().has_value());

  // A folder that cannot be written: opening fails with the file's name (root writes anywhere, so a file
  // stands where the folder should be).
  write_all(scratch.dir / "file", "x");
  const auto refused = KeyStore::open(scratch.dir / "file" / "keys.sqlite");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("keys.sqlite"), std::string::npos) << refused.error();
}

// The keeper's answer to the session's first page: its values win, its removals remove, a key it never
// held is taken from the page; an earlier version's copy is taken into a new store by that version's rule.
TEST(Keeper, BringsThePageInLineWithWhatItKeeps) {
  Scratch scratch("keeper");
  const fs::path folder = scratch.dir / "keeper";
  const fs::path former = scratch.dir / "kept";
  {
    salvek::frame::Keeper keeper(folder, former);
    ASSERT_TRUE(keeper.unavailable().empty()) << keeper.unavailable();
    EXPECT_TRUE(keeper.sync_for({}).seed.empty());
    keeper.synced();
    ASSERT_TRUE(keeper.keep("salvek.config", std::string("{\"city\":\"new\"}")).ok());
    ASSERT_TRUE(keeper.keep("salvek.prayers", std::string("{}")).ok());
    ASSERT_TRUE(keeper.keep("salvek.savedPlaces.v1", std::string("[1]")).ok());
    ASSERT_TRUE(keeper.keep("salvek.savedPlaces.v1", std::nullopt).ok());  // the user removed them
  }
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  struct Case {
    const char* what;
    std::map<std::string, std::string> held;
    std::map<std::string, std::string> put;
    std::vector<std::string> remove;
    std::vector<std::string> seed;
  };
  const Case cases[] = {
      {"a store that lost everything", {}, {{"salvek.config", "{\"city\":\"new\"}"}, {"salvek.prayers", "{}"}}, {}, {}},
      {"a store with an older value and the removed key still there (the engine wrote late)",
       {{"salvek.config", text_digest("{\"city\":\"old\"}")},
        {"salvek.prayers", text_digest("{}")},
        {"salvek.savedPlaces.v1", text_digest("[1]")}},
       {{"salvek.config", "{\"city\":\"new\"}"}},
       {"salvek.savedPlaces.v1"},
       {}},
      {"a store in line, a key never kept and one not the program's",
       {{"salvek.config", text_digest("{\"city\":\"new\"}")},
        {"salvek.prayers", text_digest("{}")},
        {"salvek.onboarding.v1", text_digest("{}")},
        {"other", text_digest("1")}},
       {},
       {},
       {"salvek.onboarding.v1"}},
  };
  salvek::frame::Keeper keeper(folder, former);
  for (const auto& c : cases) {
    const auto sync = keeper.sync_for(c.held);
    EXPECT_EQ(sync.put, c.put) << c.what;
    EXPECT_EQ(sync.remove, c.remove) << c.what;
    EXPECT_EQ(sync.seed, c.seed) << c.what;
  }
}

TEST(Keeper, TakesAnEarlierCopyIntoANewStoreByItsRuleOnce) {
  for (const bool after_quit : {false, true}) {
    Scratch scratch(after_quit ? "keeper-former-quit" : "keeper-former");
    const fs::path folder = scratch.dir / "keeper";
    const fs::path former = scratch.dir / "kept";
    fs::create_directories(former);
    write_all(former / kept_file_name("salvek.config"), kept_file_text(std::string("{\"city\":\"copy\"}")));
    write_all(former / kept_file_name("salvek.prayers"), kept_file_text(std::string("{\"copy\":1}")));
    write_all(former / kept_file_name("salvek.savedPlaces.v1"), kept_file_text(std::nullopt));
    write_all(former / kept_file_name("salvek.muted"), "salvek-kept 1 value 1:00000000\nx");  // does not check
    if (after_quit) write_all(former / "orderly-quit", "");

    salvek::frame::Keeper keeper(folder, former);
    const std::map<std::string, std::string> held = {{"salvek.config", text_digest("{\"city\":\"page\"}")},
                                                     {"salvek.savedPlaces.v1", text_digest("[1]")},
                                                     {"salvek.muted", text_digest("true")}};
    const auto sync = keeper.sync_for(held);
    if (after_quit) {
      // The engine had written its store out: it was the newer for what it holds.
      EXPECT_EQ(sync.put, (std::map<std::string, std::string>{{"salvek.prayers", "{\"copy\":1}"}}));
      EXPECT_TRUE(sync.remove.empty());
      EXPECT_EQ(sync.seed, (std::vector<std::string>{"salvek.config", "salvek.muted", "salvek.savedPlaces.v1"}));
    } else {
      EXPECT_EQ(sync.put, (std::map<std::string, std::string>{{"salvek.config", "{\"city\":\"copy\"}"},
                                                              {"salvek.prayers", "{\"copy\":1}"}}));
      EXPECT_EQ(sync.remove, (std::vector<std::string>{"salvek.savedPlaces.v1"}));
      EXPECT_EQ(sync.seed, (std::vector<std::string>{"salvek.muted"}));
    }
    EXPECT_TRUE(fs::exists(former)) << "the copy stays until the page said it is in line";
    for (const auto& key : sync.seed) ASSERT_TRUE(keeper.keep(key, std::string("seeded")).ok());
    keeper.synced();
    EXPECT_FALSE(fs::exists(former));

    // The next start: the store is whole, a copy left beside it (a kill before its removal) is not read.
    fs::create_directories(former);
    write_all(former / kept_file_name("salvek.prayers"), kept_file_text(std::string("{\"stale\":1}")));
    salvek::frame::Keeper next(folder, former);
    const auto again = next.sync_for({{"salvek.prayers", text_digest("{\"copy\":1}")}, {"salvek.x", "1:0"}});
    EXPECT_TRUE(again.put.count("salvek.config")) << "what was kept wins";
    EXPECT_FALSE(again.put.count("salvek.prayers"));
    EXPECT_EQ(again.seed, (std::vector<std::string>{"salvek.x"}));
  }
}

// A change sent alone applies to the text of its version only, counted in the pages' code units.
TEST(Keeper, KeepsAChangeOfTheVersionItWasMadeOn) {
  Scratch scratch("keeper-change");
  salvek::frame::Keeper keeper(scratch.dir / "keeper", scratch.dir / "kept");
  const std::string key = "salvek.prayers";
  ASSERT_EQ(keeper.keep(key, std::string("{\"a\":\"\xd8\xb5\"}")).value(), 1u);  // {"a":"ص"}
  // After the Arabic letter (one code unit, two bytes): ,"b":1 before the closing brace.
  const auto changed = keeper.keep_change(key, 1, 8, 0, ",\"b\":1");
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(changed.value(), 2u);
  const auto sync = keeper.sync_for({});
  EXPECT_EQ(sync.put.at(key), "{\"a\":\"\xd8\xb5\",\"b\":1}");

  struct Refusal {
    const char* what;
    std::uint64_t version;
    std::size_t at, remove;
    const char* error;
  };
  const Refusal refusals[] = {
      {"an older version", 1, 0, 0, "has changed since"},
      {"past the text's end", 2, 16, 0, "does not fit"},
      {"a removal past the end", 2, 10, 9, "does not fit"},
  };
  for (const auto& r : refusals) {
    const auto refused = keeper.keep_change(key, r.version, r.at, r.remove, "x");
    ASSERT_FALSE(refused.ok()) << r.what;
    EXPECT_NE(refused.error().find(r.error), std::string::npos) << r.what << ": " << refused.error();
  }
  EXPECT_EQ(keeper.version(key), 2u) << "a refused change changes nothing";

  // Code units to bytes: one unit for ASCII and the first plane (2 or 3 bytes), a pair beyond it.
  const std::string text = "a\xd8\xb5\xe2\x82\xac\xf0\x9f\x98\x80z";  // a ص € 😀 z
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 0), 0u);
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 3), 6u);
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 5), 10u);
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 4), std::nullopt) << "between the halves of a pair";
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 6), 11u);
  EXPECT_EQ(salvek::frame::utf8_offset_of_units(text, 7), std::nullopt);
}

TEST(Keeper, AFolderOpenToOthersOrNotWritableKeepsNothing) {
  Scratch scratch("keeper-closed");
  const fs::path open_folder = scratch.dir / "open";
  fs::create_directories(open_folder);
  fs::permissions(open_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  write_all(scratch.dir / "file", "x");
  for (const fs::path& folder : {open_folder, scratch.dir / "file" / "keeper"}) {
    salvek::frame::Keeper keeper(folder, scratch.dir / "kept");
    EXPECT_FALSE(keeper.unavailable().empty()) << folder;
    const auto refused = keeper.keep("salvek.config", std::string("1"));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("cannot keep"), std::string::npos) << refused.error();
    const auto sync = keeper.sync_for({{"salvek.config", "1:0"}});
    EXPECT_TRUE(sync.put.empty() && sync.remove.empty() && sync.seed.empty()) << "nothing to bring in line from";
  }
}

TEST(FormerCopy, AFileThatDoesNotCheckIsNeverUsed) {
  EXPECT_EQ(read_kept_file_text(kept_file_text(std::string("x\ny")))->value, "x\ny");
  EXPECT_TRUE(read_kept_file_text(kept_file_text(std::nullopt))->removed);
  const std::string whole = kept_file_text(std::string("{\"a\":1}"));
  EXPECT_FALSE(read_kept_file_text(whole.substr(0, whole.size() - 2)).has_value()) << "cut";
  std::string altered = whole;
  altered.back() = '2';
  EXPECT_FALSE(read_kept_file_text(altered).has_value()) << "same size, other bytes";
  EXPECT_FALSE(read_kept_file_text("").has_value());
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
      // A kill in the middle of appending a record leaves it cut by the file's end: the writer's death.
      {"the manifest's last record cut by the file's end",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         const std::string next = manifest_with("a later edit");
         write_all(db / "MANIFEST-000001", manifest + next.substr(0, next.size() - 4));
       },
       false},
      {"the manifest's last header cut by the file's end",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         write_all(db / "MANIFEST-000001", manifest + manifest_with("x").substr(0, 5));
       },
       false},
      {"the manifest's only record cut",
       [&](const fs::path& db) {
         write_all(db / "CURRENT", "MANIFEST-000001\n");
         write_all(db / "MANIFEST-000001", manifest.substr(0, manifest.size() - 4));
       },
       true},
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

TEST(WebStore, OnlyTheNewestSetAsideStoreStays) {
  Scratch scratch("web-store-aside");
  for (const char* name : {"Local Storage.unreadable-2026-01-02-030405", "Local Storage.unreadable-2026-11-02-030405",
                           "Local Storage.unreadable-2026-11-02-030405-2"}) {
    fs::create_directories(scratch.dir / name / "leveldb");
  }
  fs::create_directories(scratch.dir / "Local Storage");
  EXPECT_EQ(remove_older_set_aside_stores(scratch.dir),
            (std::vector<std::string>{"Local Storage.unreadable-2026-01-02-030405",
                                      "Local Storage.unreadable-2026-11-02-030405"}));
  EXPECT_TRUE(fs::exists(scratch.dir / "Local Storage.unreadable-2026-11-02-030405-2"));
  EXPECT_TRUE(fs::exists(scratch.dir / "Local Storage"));
  EXPECT_TRUE(remove_older_set_aside_stores(scratch.dir).empty());
}

}  // namespace
}  // namespace salvek::shell
