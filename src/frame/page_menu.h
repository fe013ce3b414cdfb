// The words of a text field's edit menu.
#pragma once

#include "shell/page_menu.h"

namespace salvek::frame {

shell::EditMenuTexts edit_menu_texts();

}  // namespace salvek::frame
