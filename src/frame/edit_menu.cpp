#include "frame/edit_menu.h"

namespace salvek::frame {

std::vector<shell::EditMenuEntry> edit_menu_entries(const shell::EditState& state) {
  if (!state.editable) return {};
  using shell::EditAction;
  return {
      {EditAction::Cut, "قص", state.can_cut},
      {EditAction::Copy, "نسخ", state.can_copy},
      {EditAction::Paste, "لصق", state.can_paste},
      {EditAction::SelectAll, "تحديد الكل", state.can_select_all},
  };
}

}  // namespace salvek::frame
