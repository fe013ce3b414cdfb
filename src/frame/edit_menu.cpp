/*
 * Builds the edit entries for a page's context menu; outside an editable place the list is empty
 * whatever the can_ flags say, so not even Copy is offered there.
 */
#include "frame/edit_menu.h"

#include "commands/host_texts.h"

namespace salvek::frame {

std::vector<shell::EditMenuEntry> edit_menu_entries(const shell::EditState& state) {
  if (!state.editable) return {};
  using shell::EditAction;
  return {
      {EditAction::Cut, texts::kEdit.cut, state.can_cut},
      {EditAction::Copy, texts::kEdit.copy, state.can_copy},
      {EditAction::Paste, texts::kEdit.paste, state.can_paste},
      {EditAction::SelectAll, texts::kEdit.select_all, state.can_select_all},
  };
}

}  // namespace salvek::frame
