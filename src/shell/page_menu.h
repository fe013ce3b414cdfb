// What a page's context menu may offer: the edit actions of a text field, never the engine's own
// navigation, save or source entries.
#pragma once

#include <string>
#include <vector>

namespace salvek::shell {

// The words of the edit actions, in the pages' language.
struct EditMenuTexts {
  std::string cut;
  std::string copy;
  std::string paste;
  std::string select_all;
};

enum class EditAction { Cut, Copy, Paste, SelectAll };

// What the engine says about the place of a right click (or the menu key).
struct EditState {
  bool editable = false;  // a text field or other editable content
  bool can_cut = false;
  bool can_copy = false;
  bool can_paste = false;
  bool can_select_all = false;
};

struct EditMenuEntry {
  EditAction action;
  std::string text;
  bool enabled;
};

// The menu for that place: the four edit actions (each enabled as the engine allows) in an editable
// place, nothing anywhere else.
std::vector<EditMenuEntry> edit_menu_entries(const EditState& state, const EditMenuTexts& texts);

}  // namespace salvek::shell
