// The texts of the initial alert card, the prayer screen card and the legacy notice.
import { arabicName } from '../../frame/identity';

export const ALERT_TITLE = 'التنبيه المبدئي';
export const ALERT_PREVIEW_LABEL = 'معاينة التنبيه المبدئي';
export const ALERT_HINT = 'شريط الوقت ورسالة القيام يساعدانك تقفل شغلك وتستعد للمسجد.';
export const SOUND_GROUP_LABEL = 'صوت التنبيه المبدئي';
export const MUTED_LABEL = 'الصوت مكتوم — تشغيل صوت التنبيه المبدئي';
export const UNMUTED_LABEL = 'الصوت مفعّل — كتم صوت التنبيه المبدئي';
export const SAMPLE_LABEL = 'استماع لنغمة التنبيه';
export const MESSAGES_SUMMARY = 'رسائل التنبيه المبدئي';
export const MESSAGES_PREVIEW_LABEL = 'معاينة رسائل التنبيه المبدئي';

export const FINAL_TITLE = 'شاشة الصلاة';
export const FINAL_PREVIEW_LABEL = 'معاينة شاشة الصلاة';
export const FINAL_HINT = 'شاشة الصلاة بملء الشاشة مع عداد الصلاة والعودة. تسجيل الصلاة مستقل عن انتهاء العد.';
export const OPENING_GROUP_LABEL = 'إعدادات الفتح المؤقت';
export const METHOD_CAPTION = 'طريقة تأكيد الفتح المؤقت';
export const MINUTES_CAPTION = 'مدة الفتح المؤقت';
export const LIMIT_CAPTION = 'عدد فرص الفتح المؤقت في اليوم';
export const methodOptions: readonly (readonly [string, string])[] = Object.freeze([
  ['confirm', 'تأكيد بخطوتين'],
  ['digits', 'إعادة كتابة خمسة أرقام'],
  ['word', `إعادة كتابة كلمة ${arabicName}`],
]);
export const minuteOptions: readonly string[] = Object.freeze([
  'دقيقة',
  'دقيقتان',
  'ثلاث دقائق',
  'أربع دقائق',
  'خمس دقائق',
]);
export const NO_OPENING = 'بدون فتح مؤقت';
export const OPENING_HINT =
  'مبدئيًا: دقيقتان وأربع مرات يوميًا. يمكنك ضبطهما. تسجيل الصلاة يتاح بعد خمس دقائق من كل ظهور؛ الفتح المؤقت لا يمد نهاية مسار الصلاة والعودة. هذه الإعدادات تدخل في حفظ وتصدير التفضيلات؛ حالة الفتح المؤقت المحلية ليست نسخة احتياطية كاملة.';

export const LEGACY_TITLE = 'نظام قديم تجريبي';
export const LEGACY_BADGE = 'غير متاح حاليًا';

// Preview status lines.
export const PREVIEW_FAILED = 'تعذر تشغيل معاينة التنبيه.';
export const ATTENTION_IN_RUNNING = 'تم تشغيل جذب الانتباه في المعاينة الحالية.';
export const LONG_PREVIEW = 'معاينة دقيقتين: ٨٠ ثانية تقفيل شغل ثم ٤٠ ثانية تجهيز. لا تكتب في سجل الصلاة.';
export const SHORT_PREVIEW = 'معاينة قصيرة: ٢٠ ثانية تقفيل شغل ثم ١٥ ثانية تجهيز. لا تكتب في سجل الصلاة.';
export const PREVIEW_NAME = 'تجربة';
