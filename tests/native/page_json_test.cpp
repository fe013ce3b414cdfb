// The one reader of outside JSON text: nesting is bounded before the parser runs, and every refusal
// says why; the command arguments' reader frames that reason in its invalid-arguments text.
#include "shell/page_json.h"

#include <gtest/gtest.h>

#include "commands/command_args.h"

namespace salvek::shell {
namespace {

std::string nested(size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(ReadJsonText, NestingIsBoundedOutsideStrings) {
  struct Case {
    std::string text;
    const char* error;  // nullptr: accepted
  };
  const std::string deep_objects = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += R"({"a":)";
    s += "1";
    return s + std::string(300, '}');
  }();
  const Case cases[] = {
      {nested(256), nullptr},
      {nested(257), "nested deeper than 256 levels"},
      {nested(100000), "nested deeper than 256 levels"},
      {deep_objects, "nested deeper than 256 levels"},
      // Unclosed: refused by depth long before the end would tell the parser.
      {std::string(100000, '['), "nested deeper than 256 levels"},
      // Brackets inside strings, escaped quotes included, are text.
      {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", nullptr},
      // Closers without openers do not buy depth.
      {std::string(10, ']') + nested(257), "nested deeper than 256 levels"},
      {R"({"a":)", "at byte 6"},
      {"[1e400]", "a number is out of range"},
      {"", "at byte 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto r = read_json_text(c.text);
    if (c.error) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    } else {
      EXPECT_TRUE(r.ok()) << r.error();
    }
  }
  EXPECT_EQ(read_json_text(nested(3)).value(), Json::parse("[[[]]]"));
  EXPECT_TRUE(read_json_text_or_null(nested(300)).is_null());
}

TEST(ReadJsonText, CommandArgumentsNameTheReason) {
  commands::CommandArgs deep("sync_final_focus", R"({"endMs":)" + nested(100000) + "}", false);
  EXPECT_EQ(deep.integer("endMs").error(),
            "invalid args `endMs` for command `sync_final_focus`: the arguments are not valid JSON (nested deeper "
            "than 256 levels)");
  commands::CommandArgs broken("sync_final_focus", R"({"endMs":)", false);
  EXPECT_EQ(broken.integer("endMs").error(),
            "invalid args `endMs` for command `sync_final_focus`: the arguments are not valid JSON (at byte 10)");
}

}  // namespace
}  // namespace salvek::shell
