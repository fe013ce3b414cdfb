// The texts the prayer models hand to the views: notices, refusals, names and labels.
import type { PhaseName, RecordPlace } from './kinds';

// places
export const PLACES_UNREADABLE_TEXT = 'تعذر قراءة أماكنك المحفوظة؛ لم نغيّرها.';
export const PLACE_NAME_TEXT = 'اكتب اسمًا من حرف إلى ٨٠ حرفًا.';
export const PLACES_FULL_TEXT = 'قائمة أماكنك ممتلئة. احذف مكانًا غير مستخدم أولًا.';
export const PLACE_NAME_TAKEN_TEXT = 'الاسم ده موجود في أماكنك؛ اختار اسمًا مختلفًا.';
export const PLACE_INVALID_TEXT = 'راجع بيانات المكان قبل حفظه.';
export const LOCATION_REFUSED_TEXT = 'Invalid location';
export const LOCATION_WRITE_FAILED_TEXT = 'تعذر حفظ المكان؛ حاول مجددًا.';
/** The old list could not be read: it is kept apart and a new list begins with this place. */
export const PLACES_SET_ASIDE_TEXT =
  'تعذر قراءة أماكنك المحفوظة القديمة، فاحتفظنا بها جانبًا لتستعيدها لاحقًا من الإعدادات، وبدأنا قائمة جديدة.';
export const PLACES_RECOVERED_TEXT = 'استعدنا أماكنك المحفوظة سابقًا.';
export const PLACES_NOTHING_TO_RECOVER_TEXT = 'لا توجد أماكن محفوظة سابقًا يمكن استعادتها.';

// records
export const recordPlaceLabels: Readonly<Record<RecordPlace, string>> = Object.freeze({
  mosque: 'المسجد',
  home: 'البيت',
  other: 'مكان آخر',
});
/** Notice at start when some stored records could not be read; they are kept apart. */
export const UNREADABLE_RECORDS_TEXT = 'تعذر قراءة بعض سجلات صلواتك، فاحتفظنا بها جانبًا ولم نحذفها.';

// phases
/** What the countdown of each stage of a plan counts down to. */
export const phaseLabels: Readonly<Record<Exclude<PhaseName, 'snoozed'>, string>> = Object.freeze({
  free: 'تبدأ التهيئة بعد',
  'wind-down': 'متبقي للقيام والاستعداد',
  prepare: 'متبقي للاستعداد والوصول للمسجد',
  leave: 'آخر مغادرة للحاق بالإقامة بعد',
  late: 'متبقي للإقامة التقديرية',
  expired: 'انتهى موعد الإقامة التقديري',
});
/** The text the main window shows when `snoozeResponse` refuses. */
export const SNOOZE_REFUSED_TEXT = 'التأجيل غير متاح؛ يمكنك القيام أو اختيار عذر.';

// schedule
/** The title and body of a prayer's reminder events. */
export const reminderEventTitle = (prayerName: string) => `وقت القيام لصلاة ${prayerName}`;
export const reminderEventBody = (mosqueName: string) => `استعد للذهاب إلى ${mosqueName}`;
export const STAGE_LISTEN = 'استقبال أحداث التنبيهات';
export const STAGE_SEND = 'إرسال جدول التنبيهات';

// methods
export const arabicMethodNames: Readonly<Record<string, string>> = Object.freeze({
  diyanet: 'إدارة الشؤون الدينية — تركيا',
  mwl: 'رابطة العالم الإسلامي',
  isna: 'الجمعية الإسلامية لأمريكا الشمالية',
  ummalqura: 'أم القرى — مكة المكرمة',
  egyptian: 'الهيئة المصرية العامة للمساحة',
  karachi: 'جامعة العلوم الإسلامية — كراتشي',
  jakim: 'الشؤون الإسلامية — ماليزيا',
  kemenag: 'وزارة الشؤون الدينية — إندونيسيا',
  moonsighting: 'لجنة رؤية الهلال',
});
