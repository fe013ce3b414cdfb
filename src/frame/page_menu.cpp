/*
 * Fills the edit menu's words from the host texts, matched by position.
 */
#include "frame/page_menu.h"

#include "commands/host_texts.h"

namespace salvek::frame {

shell::EditMenuTexts edit_menu_texts() {
  return {texts::kEdit.cut, texts::kEdit.copy, texts::kEdit.paste, texts::kEdit.select_all};
}

}  // namespace salvek::frame
