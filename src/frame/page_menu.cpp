#include "frame/page_menu.h"

#include "commands/host_texts.h"

namespace salvek::frame {

shell::EditMenuTexts edit_menu_texts() {
  return {texts::kEditCut, texts::kEditCopy, texts::kEditPaste, texts::kEditSelectAll};
}

}  // namespace salvek::frame
