// The words of a text field's edit menu and of a file field's chooser.
#pragma once

#include "shell/chooser.h"
#include "shell/page_menu.h"

namespace salvek::frame {

shell::EditMenuTexts edit_menu_texts();
shell::ChooserTexts chooser_texts();

}  // namespace salvek::frame
