#include "frame/chooser.h"

namespace salvek::frame {

shell::ChooserTexts chooser_texts() {
  shell::ChooserTexts t;
  t.open_title = "فتح ملف";
  t.folder_title = "اختيار مجلد";
  t.save_title = "حفظ ملف";
  t.look_in = "المجلد:";
  t.file_name = "اسم الملف:";
  t.file_type = "نوع الملف:";
  t.open = "فتح";
  t.choose = "اختيار";
  t.save = "حفظ";
  t.cancel = "إلغاء";
  t.back = "رجوع";
  t.forward = "تقدّم";
  t.parent = "المجلد الأعلى";
  t.new_folder = "مجلد جديد";
  t.accepted_files = "الملفات المقبولة";
  t.all_files = "كل الملفات";
  return t;
}

}  // namespace salvek::frame
