// The texts of the prayer screen, its unlock and its host's alerts.
import { platformName } from '../../frame/platform';
import { arabicName } from '../../frame/identity';

export const CHALLENGE_WORD = `${arabicName}`;

export const GRANT_WRITE_FAILED_TEXT = 'تعذّر حفظ الفتح المؤقت؛ لم نفتح الجهاز.';
export const LEDGER_UNREADABLE_TEXT = 'تعذّر قراءة رصيد الفتح المؤقت.';
export const EXITS_SPENT_TEXT =
  'استُخدمت فرص الفتح المؤقت اليوم. لتأكيد قيامك، اضغط باستمرار على «أنا قايم أهو، بسم الله» لمدة ٥ ثوانٍ.';

export const LEDGER_CREATE_FAILED_TEXT = 'تعذّر حفظ حالة الفتح المؤقت.';
export const RETURN_LISTEN_FAILED_TEXT = 'تعذّر ربط زر الرجوع من الفتح المؤقت.';
export const SESSIONS_WRITE_FAILED_TEXT = 'تعذّر حفظ حالة التنبيه؛ الفتح المؤقت غير متاح حتى يتوفر الحفظ.';
export const SYNC_FAILED_TEXT = `تعذّر ضبط نافذة التنبيه في ${platformName}. حاول مجددًا؛ فرص الفتح المؤقت لم تتغير.`;
export const RETRY_TEXT = 'إعادة المحاولة';
export const PREVIEW_ENDED_TEXT = 'انتهت معاينة تنبيه الأذان؛ لم تتغير بيانات الصلاة الحقيقية.';

/** "for a minute", "for two minutes", else "for N minutes" with Arabic-Indic digits. */
export function unlockDurationText(minutes: number): string {
  if (minutes === 1) return 'لدقيقة';
  if (minutes === 2) return 'لدقيقتين';
  return `لمدة ${minutes.toLocaleString('ar-EG')} دقائق`;
}

// The overlay.
export const overlayTexts = Object.freeze({
  title: (prayerName: string) => `حان وقت صلاة ${prayerName}`,
  subtitle: `سيب شغلك في أمان، وخد وقتك للصلاة. ${arabicName} مستني رجوعك.`,
  badge: 'حان الآن وقت الصلاة',
  routeEnd: ' • نهاية المسار ',
  countCaption: 'عداد الصلاة والعودة',
  countHelp: 'التنبيه يقفل تلقائيًا عند نهاية المسار؛ انتهاء العد وحده مش تسجيل للصلاة.',
  arrivalQuestion: `فتحت ${arabicName} بعد الأذان. صلّيت بالفعل؟`,
  arrivalYes: 'أيوه، أسجّل الصلاة',
  arrivalNotYet: 'لسه، هقوم أصلّي',
  record: 'صليت ورجعت',
  recordAfter: 'متاح بعد ',
  challengeSentence: (duration: string) =>
    `الجهاز هيفتح ${duration}، وبعدها شاشة الصلاة هيرجع وتبدأ مهلة الخمس دقايق من جديد.`,
  digitsLabel: 'اكتب الأرقام الظاهرة',
  wordLabel: `اكتب كلمة ${arabicName}`,
  digitsInput: 'إعادة كتابة الأرقام',
  wordInput: `إعادة كتابة كلمة ${arabicName}`,
  openNow: 'افتح مؤقتًا',
  back: 'رجوع',
  open: (duration: string) => `فتح مؤقت ${duration}`,
  unavailable: 'الفتح المؤقت غير متاح حاليًا',
  remaining: (count: number) => `متبقي اليوم: ${count.toLocaleString('ar-EG')}`,
  spent: 'استُخدمت فرص اليوم',
  openHelp:
    'المدة ثابتة حسب إعداداتك. كل فتح يستهلك فرصة، وبعد عودة الشاشة تبدأ خمس دقائق جديدة؛ نهاية المسار لا تتغير.',
  helpLabel: 'معلومات',
  previewTools: 'أدوات المعاينة',
  previewWord: 'معاينة',
  advance: 'تقديم ٥ دقائق',
  advanceTitle: 'تقديم وقت المعاينة خمس دقائق؛ لا يغيّر وقتك الحقيقي',
  routeEndTool: 'نهاية المسار',
  routeEndTitle: 'تجربة انتهاء المسار تلقائيًا',
  endPreviewTitle: 'إنهاء المعاينة بدون تغيير سجلك',
  endPreviewLabel: 'إنهاء المعاينة',
});
