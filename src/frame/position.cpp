#include "frame/position.h"

namespace salvek::frame {

shell::PositionPermission position_permission() {
  shell::PositionPermission permission;
  permission.windows = {"main"};
  permission.prompt.title = "ولسك — موقع الجهاز";
  permission.prompt.question =
      "تطلب صفحة الإعدادات موقع جهازك لتقترح مكانك لحساب المواقيت. لن يُرسل الموقع إلى أي خدمة. هل تسمح بذلك هذه المرة؟";
  permission.prompt.allow = "اسمح";
  permission.prompt.deny = "لا تسمح";
  return permission;
}

}  // namespace salvek::frame
