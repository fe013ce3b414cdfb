// The application's command names are the rows of the command tables; the fuzz dictionary and the
// pages' typed command list must name exactly the same commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "frame/dispatcher.h"

namespace {

std::set<std::string> table_names() {
  std::set<std::string> names;
  for (const auto& row : salvek::frame::command_table()) names.emplace(row.name);
  return names;
}

std::string read_source(const std::string& relative) {
  std::ifstream in(std::filesystem::path(SALVEK_SOURCE_DIR) / relative);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every quoted snake_case word with at least one underscore: the shape of every command name, and of no
// argument key (camelCase) or window label (kebab-case).
std::set<std::string> quoted_command_names(const std::string& text) {
  static const std::regex kQuoted(R"re(["'`]([a-z]+(?:_[a-z]+)+)["'`])re");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), kQuoted), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(CommandNames, TwentySixUniqueNamesAcrossTheTables) {
  EXPECT_EQ(salvek::frame::command_table().size(), 26u);
  EXPECT_EQ(table_names().size(), salvek::frame::command_table().size()) << "a name is listed twice";
}

TEST(CommandNames, FuzzDictionaryAndPageListMatchTheTables) {
  const std::string dictionary = read_source("tests/fuzz/dispatch.dict");
  ASSERT_FALSE(dictionary.empty());
  EXPECT_EQ(quoted_command_names(dictionary), table_names()) << "tests/fuzz/dispatch.dict";

  // The pages' typed list, once it exists.
  const std::string page_list = read_source("web/frame/commands.ts");
  if (!page_list.empty()) {
    EXPECT_EQ(quoted_command_names(page_list), table_names()) << "web/frame/commands.ts";
  }
}

TEST(CommandNames, TheCheckSeesAMissingOrExtraName) {
  auto names = table_names();
  std::string listed;
  for (const auto& n : names) listed += "\"" + n + "\"\n";
  EXPECT_EQ(quoted_command_names(listed), names);
  const std::string first = *names.begin();
  std::string short_one = listed;
  short_one.erase(0, first.size() + 3);
  EXPECT_NE(quoted_command_names(short_one), names);
  EXPECT_NE(quoted_command_names(listed + "'show_nothing'\n"), names);
  EXPECT_EQ(quoted_command_names(listed + "\"startDate\" \"go-hint\" \"payload\"\n"), names);
}

}  // namespace
