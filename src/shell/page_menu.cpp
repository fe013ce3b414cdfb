/*
 * Builds the context menu in a fixed order; an action the engine does not allow stays in the list,
 * disabled, rather than being dropped.
 */
#include "shell/page_menu.h"

namespace salvek::shell {

std::vector<EditMenuEntry> edit_menu_entries(const EditState& state, const EditMenuTexts& texts) {
  if (!state.editable) return {};
  return {
      {EditAction::Cut, texts.cut, state.can_cut},
      {EditAction::Copy, texts.copy, state.can_copy},
      {EditAction::Paste, texts.paste, state.can_paste},
      {EditAction::SelectAll, texts.select_all, state.can_select_all},
  };
}

}  // namespace salvek::shell
