// Every text the host itself shows the user (the pages carry their own): window titles, the tray's menu,
// the position prompt, the edit menu, the file chooser and the messages of the start-up and a launch that finds another
// copy. The program's Arabic name comes from the identity file through the generated header.
#pragma once

#include "salvek/identity_values.h"

namespace salvek::texts {

// The small windows' own parts of their titles (the main window's title is the program's name alone).
struct WindowTitles {
  const char *strict, *ring, *checkpoint, *coaching, *go_hint, *pause;
};
inline constexpr WindowTitles kWindowTitles = {"العدّاد",     "الشريط الدائري", "وقت القيام",
                                               "تذكير لطيف", "تأكيد القيام",   "فتح مؤقت"};

// The tray: its tooltip and its menu, quit last.
struct TrayTexts {
  const char *tooltip, *show, *hide, *about, *quit;
};
inline constexpr TrayTexts kTray = {SALVEK_IDENTITY_ARABIC_NAME, "فتح " SALVEK_IDENTITY_ARABIC_NAME, "إخفاء النافذة",
                                    "عن " SALVEK_IDENTITY_ARABIC_NAME, "خروج"};

// The question before the settings page reads the device's position.
struct PromptTexts {
  const char *title, *question, *allow, *deny;
};
inline constexpr PromptTexts kPositionPrompt = {
    SALVEK_IDENTITY_ARABIC_NAME " — موقع الجهاز",
    "تطلب صفحة الإعدادات موقع جهازك لتقترح مكانك لحساب المواقيت. لن يُرسل الموقع إلى أي خدمة. هل تسمح بذلك هذه المرة؟",
    "اسمح", "لا تسمح"};

// The edit menu of a page's text fields.
struct EditTexts {
  const char *cut, *copy, *paste, *select_all;
};
inline constexpr EditTexts kEdit = {"قص", "نسخ", "لصق", "تحديد الكل"};

// A file field's chooser (the toolkit's dialog with the program's words).
struct ChooserWords {
  const char *open_title, *folder_title, *save_title, *look_in, *file_name, *file_type, *open, *choose, *save, *cancel,
      *back, *forward, *parent, *new_folder, *accepted_files, *all_files;
};
inline constexpr ChooserWords kChooser = {
    "فتح ملف",          "اختيار مجلد", "حفظ ملف", "المجلد:", "اسم الملف:", "نوع الملف:",    "فتح",
    "اختيار",           "حفظ",         "إلغاء",   "رجوع",    "تقدّم",       "المجلد الأعلى", "مجلد جديد",
    "الملفات المقبولة", "كل الملفات"};

// Start at login refused while the program runs from a temporary folder (an unpacked archive). It names
// the platform this build runs on as the pages do (web/frame/platform.ts).
inline constexpr char kTemporaryFolderRefusal[] = "فك الضغط وانقل " SALVEK_IDENTITY_ARABIC_NAME
                                                  " إلى مجلد دائم قبل تفعيل التشغيل مع لينكس. لم نغيّر تسجيل التشغيل "
                                                  "الحالي.";

// A launch that found the profile in use but could not reach the copy that runs on it.
struct MessageTexts {
  const char *title, *body;
};
inline constexpr MessageTexts kRunningCopyUnreached = {
    SALVEK_IDENTITY_ARABIC_NAME " — يعمل بالفعل", SALVEK_IDENTITY_ARABIC_NAME
    " يعمل بالفعل لكنه لم يستجب، فلم تُفتح نافذة جديدة. افتحه من أيقونته في شريط النظام، أو أغلقه ثم شغّله من جديد."};

}  // namespace salvek::texts
