#include "frame/page_menu.h"

namespace salvek::frame {

shell::EditMenuTexts edit_menu_texts() { return {"قص", "نسخ", "لصق", "تحديد الكل"}; }

}  // namespace salvek::frame
