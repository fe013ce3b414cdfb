// A page's context menu: what the engine says about the place of a right click (or the menu key), and
// the entries the menu shows there, as the program chooses them. The engine's own entries (navigation,
// save, source) are never offered.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace salvek::shell {

enum class EditAction { Cut, Copy, Paste, SelectAll };

// What the engine says about the place.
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
  bool operator==(const EditMenuEntry&) const = default;
};

// The entries of the menu at a place, in order; none: no menu there.
using EditMenu = std::function<std::vector<EditMenuEntry>(const EditState&)>;

}  // namespace salvek::shell
