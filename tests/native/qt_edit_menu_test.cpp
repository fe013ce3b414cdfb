// The pages' context menu (offscreen platform): the given entries, right to left, each enabled as given
// and running its own action; no menu at all without entries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "shell/qt/edit_menu.h"

namespace salvek::shell {
namespace {

TEST(QtEditMenu, NoEntriesNoMenu) {
  QWidget parent;
  EXPECT_EQ(make_edit_menu(&parent, {}, nullptr), nullptr);
  EXPECT_TRUE(parent.findChildren<QMenu*>().isEmpty());
}

TEST(QtEditMenu, TheEntriesRightToLeftEachRunningItsAction) {
  QWidget parent;
  const std::vector<EditMenuEntry> entries = {
      {EditAction::Cut, "cut it", false},
      {EditAction::Copy, "copy it", true},
      {EditAction::Paste, "paste it", true},
      {EditAction::SelectAll, "select all", false},
  };
  std::vector<EditAction> ran;
  QPointer<QMenu> menu = make_edit_menu(&parent, entries, [&ran](EditAction a) { ran.push_back(a); });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(entries[i].text);
    EXPECT_EQ(actions[i]->text().toStdString(), entries[i].text);
    EXPECT_EQ(actions[i]->isEnabled(), entries[i].enabled);
    ran.clear();
    actions[i]->trigger();  // a disabled action runs nothing
    EXPECT_EQ(ran, entries[i].enabled ? std::vector<EditAction>{entries[i].action} : std::vector<EditAction>{});
  }
}

}  // namespace
}  // namespace salvek::shell
