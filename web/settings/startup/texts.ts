// The texts of start at login on the page: the check when the main window starts and the prompt the
// onboarding tour shows. Each names the platform through the one constant.
import { platformName, platformNameLatin } from '../../frame/platform';
import { arabicName } from '../../frame/identity';

export const startupTexts = Object.freeze({
  checkTemporary: `${arabicName} يعمل من مجلد مؤقت. فك الضغط وانقله لمجلد دائم؛ لم نغيّر التشغيل مع ${platformName}.`,
  checkNeedsReview: `إعداد التشغيل مع ${platformName} يحتاج مراجعة من الإعدادات؛ لم نغيّره تلقائيًا.`,
  checkFailed: `تعذر التحقق من التشغيل مع ${platformName}؛ لم نغيّر الإعداد.`,
  desktopRequired: `${platformNameLatin} required`,
  notEnabled: 'Startup was not enabled',
  promptLead: `يبدأ مع ${platformName} في الخلفية، علشان ما تحتاجش تفتحه كل مرة. تقدر تغيّر اختيارك من الإعدادات في أي وقت.`,
  promptEnabled: 'مفعّل ✓',
  promptButton: `فعّل البدء مع ${platformName}`,
  promptBusy: 'جارٍ التفعيل…',
  promptBrowser: `التفعيل متاح في تطبيق ${platformName}.`,
  promptReadFailed: `تعذر قراءة حالة البدء مع ${platformName}. تقدر تحاول تفعيله من هنا.`,
  promptEnableFailed: `تعذر إكمال التفعيل؛ راجع إعدادات البدء مع ${platformName} وحاول مجددًا.`,
});

/** The package that gives GNOME's panel a tray; shown as one unbroken left-to-right run. */
export const NO_TRAY_PACKAGE = 'gnome-shell-extension-appindicator';

/** The settings page's start-up card. */
export const startupCardTexts = Object.freeze({
  title: `تشغيل ${arabicName}`,
  checkbox: `بدء ${arabicName} مع ${platformName}`,
  hintDesktop: `مع بدء ${platformName} يعمل ${arabicName} بجوار الساعة. فتحه بنفسك يُظهر النافذة، وإغلاقها يُبقيه في الخلفية. لإنهائه اختر «خروج» من الأيقونة.`,
  hintNoTray: `مع بدء ${platformName} يبدأ ${arabicName} مصغّرًا في مبدّل النوافذ. فتحه بنفسك يُظهر النافذة، وإغلاقها يصغّرها ويُبقيه شغّالًا. لإنهائه اضغط «خروج» أعلى الصفحة أو Ctrl+Q.`,
  hintBrowser: `بدء التشغيل والعمل بجوار الساعة متاحان في تطبيق ${platformName}.`,
  noTrayHost: `سطح المكتب هذا لا يعرض أيقونة ${arabicName} بجوار الساعة، لذلك إغلاق النافذة يصغّرها ويبقى ${arabicName} ظاهرًا في مبدّل النوافذ. لإظهار الأيقونة على جنوم ثبّت إضافة AppIndicator (الحزمة\u00a0${NO_TRAY_PACKAGE}) وفعّلها.`,
  windowRulesRefused: `${arabicName} يعمل هنا على Wayland مباشرة: لا يقدر أن يضع العدّاد في ركن الشاشة ولا أن يبقيه فوق البرامج الأخرى، وقد لا تغطي شاشة الصلاة البرامج الأخرى. ثبّت XWayland (الحزمة xwayland) ولا تفرض QT_QPA_PLATFORM=wayland، ثم أعد تشغيل ${arabicName}.`,
  batteryTitle: 'توفير الطاقة على البطارية',
  batteryText: 'تقليل العمل غير الضروري مع الحفاظ على مواعيد التنبيه.',
});
