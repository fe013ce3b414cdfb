/*
 * Checks the table that window_definitions() returns against a second copy written out by hand, so
 * a change to one of them alone fails. The first test walks both by index, which makes the order
 * count: fields that differ between windows are compared with an Expected row, fields that are the
 * same in each with fixed values. The second test looks only at the start of the titles.
 */
#include "config/window_definitions.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace salvek::config {
namespace {

using shell::LogicalSize;

struct Expected {
  const char* label;
  const char* page;
  const char* title;
  double width, height;
  // An empty value matches only an empty limit, so a size limit newly added to a window fails too.
  std::optional<LogicalSize> min, max;
  // centered, resizable, focusable, transparent, decorated, always on top, skip taskbar, shadow
  const char* flags;  // "y"/"n" per flag in that order
};

// The seven windows in creation order, written out from the product's window table.
const Expected kWindows[] = {
    {"main", "index.html", "ولسك", 1280, 900, std::nullopt, std::nullopt, "yyynynny"},
    {"strict", "index.html?strictWidget=true", "ولسك — العدّاد", 220, 90, LogicalSize{150, 68}, std::nullopt,
     "nyyynyyy"},
    {"ring", "index.html?ringWidget=true", "ولسك — الشريط الدائري", 300, 56, LogicalSize{190, 44}, std::nullopt,
     "nyyynyyy"},
    {"checkpoint", "index.html?checkpoint=true", "ولسك — وقت القيام", 530, 280, std::nullopt, std::nullopt, "ynynnyyy"},
    {"coaching", "index.html?coaching=true", "ولسك — تذكير لطيف", 280, 112, std::nullopt, std::nullopt, "nnnynyyn"},
    {"go-hint", "index.html?goHint=true", "ولسك — تأكيد القيام", 235, 56, std::nullopt, std::nullopt, "nnnynyyn"},
    {"pause", "index.html?pauseWidget=true", "ولسك — فتح مؤقت", 294, 76, LogicalSize{240, 72}, LogicalSize{720, 220},
     "nyyynyyn"},
};

TEST(WindowTable, TheSevenDefinitionsExactly) {
  const auto& defs = window_definitions();
  // Must stop the test here: with more definitions than rows, the loop would read past the end of
  // kWindows.
  ASSERT_EQ(defs.size(), std::size(kWindows));
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const auto& d = defs[i];
    const auto& e = kWindows[i];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(d.label, e.label);
    EXPECT_EQ(d.page, e.page);
    EXPECT_EQ(d.title, e.title);
    EXPECT_EQ(d.width, e.width);
    EXPECT_EQ(d.height, e.height);
    EXPECT_EQ(d.min_size, e.min);
    EXPECT_EQ(d.max_size, e.max);
    // Folds eight flags into one string, so a failure shows them together. "yyynynny" for main
    // reads: not transparent, not on top, not left out of the taskbar, the rest yes.
    const std::string flags = {d.centered ? 'y' : 'n',     d.resizable ? 'y' : 'n', d.focusable ? 'y' : 'n',
                               d.transparent ? 'y' : 'n',  d.decorated ? 'y' : 'n', d.always_on_top ? 'y' : 'n',
                               d.skip_taskbar ? 'y' : 'n', d.shadow ? 'y' : 'n'};
    EXPECT_EQ(flags, e.flags);
    // The same for every window: created hidden and unfocused, every frame ability, file drop.
    EXPECT_TRUE(d.create);
    EXPECT_FALSE(d.visible);
    EXPECT_FALSE(d.focused);
    EXPECT_TRUE(d.maximizable);
    EXPECT_TRUE(d.minimizable);
    EXPECT_TRUE(d.closable);
    EXPECT_TRUE(d.file_drop);
  }
}

TEST(WindowTable, TitlesUseTheEmDashBetweenSpaces) {
  for (const auto& d : window_definitions()) {
    if (d.label == "main") continue;
    // rfind from position 0 can match only at the start, so this is a prefix test. The escaped
    // bytes are the em dash in UTF-8; a hyphen would fail.
    EXPECT_EQ(d.title.rfind("ولسك \xE2\x80\x94 ", 0), 0u) << d.label;
  }
}

}  // namespace
}  // namespace salvek::config
