// Names of saved downloads: what a page may suggest, and the free name beside files already there.
#include "shell/linux/new_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

TEST(PlainFileName, KeepsOnlyOnePlainName) {
  const std::pair<std::string, std::string> cases[] = {
      {"salvek-prayers.json", "salvek-prayers.json"},
      {"ملف الإعدادات.json", "ملف الإعدادات.json"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {".hidden.json", ""},
      {"../outside.json", ""},
      {"a/b.json", ""},
      {std::string("a\0b.json", 8), ""},
      {"line\nbreak.json", ""},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), ""},
  };
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(plain_file_name(suggested), expected) << suggested;
}

TEST(SplitExtension, AtTheLastDot) {
  EXPECT_EQ(split_extension("salvek-prayers.json"),
            std::make_pair(std::string("salvek-prayers"), std::string(".json")));
  EXPECT_EQ(split_extension("a.tar.json"), std::make_pair(std::string("a.tar"), std::string(".json")));
  EXPECT_EQ(split_extension("README"), std::make_pair(std::string("README"), std::string()));
  EXPECT_EQ(numbered_file_name("salvek-settings", ".json", 1), "salvek-settings.json");
  EXPECT_EQ(numbered_file_name("salvek-settings", ".json", 2), "salvek-settings (2).json");
  EXPECT_EQ(numbered_file_name("README", "", 3), "README (3)");
}

TEST(SaveNewFile, TakesTheNextFreeNameAndNeverWritesThroughALink) {
  const fs::path dir = fs::temp_directory_path() / ("salvek-new-file-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "salvek-prayers.json") << "older";
  fs::create_symlink(dir / "elsewhere.json", dir / "salvek-prayers (2).json");
  const auto name = [](int attempt) { return numbered_file_name("salvek-prayers", ".json", attempt); };

  const NewFile saved = save_new_file(dir, name, "{\n  \"a\": 1\n}");
  ASSERT_EQ(saved.outcome, NewFileOutcome::Saved);
  EXPECT_EQ(saved.path, dir / "salvek-prayers (3).json");
  std::stringstream text;
  text << std::ifstream(saved.path, std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), "{\n  \"a\": 1\n}");
  EXPECT_FALSE(fs::exists(dir / "elsewhere.json"));  // the dangling link was not followed
  std::stringstream older;
  older << std::ifstream(dir / "salvek-prayers.json").rdbuf();
  EXPECT_EQ(older.str(), "older");

  EXPECT_EQ(save_new_file(dir / "missing", name, "x").outcome, NewFileOutcome::FolderUnavailable);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace salvek::shell
