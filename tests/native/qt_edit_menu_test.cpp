// The pages' context menu (offscreen platform): a text field's four edit actions, right to left, each
// enabled as the engine allows and running its own action; no menu at all outside a field.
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

const EditMenuTexts kTexts{"cut it", "copy it", "paste it", "select all"};

TEST(QtEditMenu, NoMenuOutsideAnEditablePlaceWhateverTheEngineAllows) {
  QWidget parent;
  EditState state;
  state.can_copy = state.can_select_all = true;  // selected page text: still no menu
  EXPECT_EQ(make_edit_menu(&parent, state, kTexts, nullptr), nullptr);
  EXPECT_EQ(make_edit_menu(&parent, EditState{}, kTexts, nullptr), nullptr);
  EXPECT_TRUE(parent.findChildren<QMenu*>().isEmpty());
}

TEST(QtEditMenu, AFieldGetsTheFourEditActionsRightToLeft) {
  QWidget parent;
  EditState state;
  state.editable = true;
  state.can_copy = true;
  state.can_paste = true;
  std::vector<EditAction> ran;
  QPointer<QMenu> menu = make_edit_menu(&parent, state, kTexts, [&ran](EditAction a) { ran.push_back(a); });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  const struct {
    const char* text;
    bool enabled;
    EditAction action;
  } expected[] = {
      {"cut it", false, EditAction::Cut},
      {"copy it", true, EditAction::Copy},
      {"paste it", true, EditAction::Paste},
      {"select all", false, EditAction::SelectAll},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(actions[i]->text().toStdString(), expected[i].text);
    EXPECT_EQ(actions[i]->isEnabled(), expected[i].enabled);
    ran.clear();
    actions[i]->trigger();  // a disabled action runs nothing
    EXPECT_EQ(ran, expected[i].enabled ? std::vector<EditAction>{expected[i].action} : std::vector<EditAction>{});
  }
}

}  // namespace
}  // namespace salvek::shell
