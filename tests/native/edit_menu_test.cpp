// The pages' context menu as the program chooses it: a text field's four edit actions in order, each
// enabled as the engine allows; nothing outside an editable place, whatever the engine allows there.
#include "frame/edit_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace salvek::frame {
namespace {

using shell::EditAction;
using shell::EditMenuEntry;
using shell::EditState;

TEST(EditMenu, NothingOutsideAnEditablePlace) {
  EditState selected_text;  // selected page text: copy and select all allowed, still no menu
  selected_text.can_copy = selected_text.can_select_all = true;
  EXPECT_TRUE(edit_menu_entries(selected_text).empty());
  EXPECT_TRUE(edit_menu_entries(EditState{}).empty());
}

TEST(EditMenu, AFieldGetsTheFourEditActionsAsTheEngineAllows) {
  EditState field;
  field.editable = true;
  field.can_copy = true;
  field.can_paste = true;
  const std::vector<EditMenuEntry> expected = {
      {EditAction::Cut, "قص", false},
      {EditAction::Copy, "نسخ", true},
      {EditAction::Paste, "لصق", true},
      {EditAction::SelectAll, "تحديد الكل", false},
  };
  EXPECT_EQ(edit_menu_entries(field), expected);
}

}  // namespace
}  // namespace salvek::frame
