// Every text the host itself shows the user (the pages carry their own): window titles, the tray's menu,
// the position prompt, the edit menu and the messages of the start-up and a launch that finds another
// copy. The program's Arabic name comes from the identity file through the generated header.
#pragma once

#include "salvek/identity_values.h"

namespace salvek::texts {

// Window titles of the small windows (the main window's title is the program's name).
inline constexpr char kStrictWindowTitle[] = "العدّاد";
inline constexpr char kRingWindowTitle[] = "الشريط الدائري";
inline constexpr char kCheckpointWindowTitle[] = "وقت القيام";
inline constexpr char kCoachingWindowTitle[] = "تذكير لطيف";
inline constexpr char kGoHintWindowTitle[] = "تأكيد القيام";
inline constexpr char kPauseWindowTitle[] = "فتح مؤقت";

// The tray: its tooltip and its menu, quit last.
inline constexpr char kTrayTooltip[] = SALVEK_IDENTITY_ARABIC_NAME;
inline constexpr char kTrayShow[] = "فتح " SALVEK_IDENTITY_ARABIC_NAME;
inline constexpr char kTrayHide[] = "إخفاء النافذة";
inline constexpr char kTrayAbout[] = "عن " SALVEK_IDENTITY_ARABIC_NAME;
inline constexpr char kTrayQuit[] = "خروج";

// The question before the settings page reads the device's position.
inline constexpr char kPositionPromptTitle[] = SALVEK_IDENTITY_ARABIC_NAME " — موقع الجهاز";
inline constexpr char kPositionPromptQuestion[] =
    "تطلب صفحة الإعدادات موقع جهازك لتقترح مكانك لحساب المواقيت. لن يُرسل الموقع إلى أي خدمة. هل تسمح بذلك هذه المرة؟";
inline constexpr char kPositionPromptAllow[] = "اسمح";
inline constexpr char kPositionPromptDeny[] = "لا تسمح";

// The edit menu of a page's text fields.
inline constexpr char kEditCut[] = "قص";
inline constexpr char kEditCopy[] = "نسخ";
inline constexpr char kEditPaste[] = "لصق";
inline constexpr char kEditSelectAll[] = "تحديد الكل";

// Start at login refused while the program runs from a temporary folder (an unpacked archive). It names
// the platform this build runs on as the pages do (web/frame/platform.ts).
inline constexpr char kTemporaryFolderRefusal[] =
    "فك الضغط وانقل " SALVEK_IDENTITY_ARABIC_NAME
    " إلى مجلد دائم قبل تفعيل التشغيل مع لينكس. لم نغيّر تسجيل التشغيل الحالي.";

// A launch that found the profile in use but could not reach the copy that runs on it.
inline constexpr char kRunningCopyUnreachedTitle[] = SALVEK_IDENTITY_ARABIC_NAME " — يعمل بالفعل";
inline constexpr char kRunningCopyUnreachedBody[] = SALVEK_IDENTITY_ARABIC_NAME
    " يعمل بالفعل لكنه لم يستجب، فلم تُفتح نافذة جديدة. افتحه من أيقونته في شريط النظام، أو أغلقه ثم شغّله من جديد.";

}  // namespace salvek::texts
