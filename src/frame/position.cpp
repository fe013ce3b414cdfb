#include "frame/position.h"

#include "commands/window_labels.h"
#include "salvek/identity_values.h"

namespace salvek::frame {

shell::PositionPermission position_permission() {
  shell::PositionPermission permission;
  permission.windows = {labels::kMain};
  permission.prompt.title = SALVEK_IDENTITY_ARABIC_NAME " — موقع الجهاز";
  permission.prompt.question =
      "تطلب صفحة الإعدادات موقع جهازك لتقترح مكانك لحساب المواقيت. لن يُرسل الموقع إلى أي خدمة. هل تسمح بذلك هذه المرة؟";
  permission.prompt.allow = "اسمح";
  permission.prompt.deny = "لا تسمح";
  return permission;
}

}  // namespace salvek::frame
