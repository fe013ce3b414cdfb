// The pages' context menu: a text field's edit actions, in the pages' words.
#pragma once

#include <vector>

#include "shell/edit_menu.h"

namespace salvek::frame {

// The four edit actions (each enabled as the engine allows) in an editable place, nothing anywhere else.
std::vector<shell::EditMenuEntry> edit_menu_entries(const shell::EditState& state);

}  // namespace salvek::frame
