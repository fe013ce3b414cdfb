// The texts of the calculation rows, the timing card, the mosque editor and the route preview.
import { arabicNumber } from '../../frame/ui/dom';

// Calculation rows (inside the place card's advanced section).
export const METHOD_CAPTION = 'طريقة الحساب الفلكية المعتمدة';
export const MADHAB_CAPTION = 'طريقة حساب وقت صلاة العصر (المذهب الفقهي)';
export const MADHAB_STANDARD = 'جمهور العلماء';
export const MADHAB_STANDARD_NOTE = '(الشافعي، مالك، أحمد — ظل المثل)';
export const MADHAB_HANAFI = 'المذهب الحنفي';
export const MADHAB_HANAFI_NOTE = '(ظل المثلين)';
export const OFFSETS_CAPTION = 'مطابقة مواقيت المسجد بالدقائق';
export const OFFSETS_NOTE = 'للتطابق التام مع أذان المسجد الحي';

// The timing card.
export const TIMING_TITLE = 'متى أنبّهك؟';
export const LEAD_CAPTION = 'تقفيل الشغل';
export const MINUTE_UNIT = 'دقيقة';
export const CUSTOM_PRESET = 'مخصص';
export const SIMPLE_PREPARE_CAPTION = 'الوضوء والتجهيز';
export const SIMPLE_TRAVEL_CAPTION = 'المشي للمسجد';
export const SIMPLE_TRAVEL_LABEL = 'المشي للمسجد بالدقائق';
export const SIMPLE_TRAVEL_NOTE = 'العودة نفس مدة الذهاب';
export const CUSTOM_SUMMARY = 'إعدادات المسجد المخصص مفعّلة.';
export const INVALID_SUMMARY = 'أدخل مدة صحيحة من صفر إلى ١٢٠ دقيقة.';
export const timingSummary = (lead: number, journey: number) =>
  `هننبّهك قبل الأذان بـ${String(lead + journey)} دقيقة: ${String(lead)} لتقفيل الشغل و${String(journey)} للتجهيز والوصول.`;
export const ROUTE_LABEL = 'معاينة مسار الصلاة';
export const ROUTE_TITLE_PREFIX = 'معاينة مسار ';
export const ROUTE_INFO_LABEL = 'أوقات الصلاة والعودة تقديرية';
export const ROUTE_INFO_TOOLTIP = 'أوقات الصلاة والعودة تقديرية.';
export const CUSTOM_MOSQUES_CAPTION = 'استخدام إعدادات مسجد مخصصة';

// The route steps.
export const STEP_WIND_DOWN = 'تقفيل الشغل';
export const STEP_PREPARE = 'التجهيز';
export const STEP_LEAVE = 'الذهاب';
export const STEP_PRAYER = 'الصلاة';
export const STEP_RETURN = 'العودة';
// Counts inside these running texts take Arabic-Indic digits; the summary line, the offset figures and
// the preset captions keep plain decimal figures, like the number boxes beside them.
export const minutesNote = (minutes: number) => `${arabicNumber(minutes)} دقيقة`;
export const returnNote = (minutes: number, availableAt: string) =>
  `${arabicNumber(minutes)} دقيقة · متاح مجددًا ${availableAt}`;
export const presetCaption = (minutes: number) => `${String(minutes)} دقيقة`;

// The advanced route section and the mosque editor.
export const ADVANCED_ROUTE_SUMMARY = 'إعدادات المسجد المتقدمة';
export const EDITOR_TITLE_CUSTOM = 'تخصيص المساجد ومدد الصلاة';
export const EDITOR_TITLE_SIMPLE = 'تقديرات الإقامة ومدة الجماعة';
export const ASSIGNMENT_PREFIX = 'مسجد صلاة ';
export const ADD_MOSQUE = 'إضافة مسجد';
export const NEW_MOSQUE_NAME = 'مسجد جديد';
export const MOSQUE_NAME_CAPTION = 'اسم المسجد';
export const IN_MINUTES = ' بالدقائق';
export const BY_DRAGGING = ' بالسحب';
export const mosqueBoxCaptions = {
  prepare: 'الوضوء والاستعداد',
  travel: 'المشي للمسجد',
  returnMinutes: 'المشي للعودة',
  congregation: 'مدة الجماعة',
} as const;
export const IQAMAH_HEADING = 'الإقامة التقديرية بعد الأذان بالدقائق';
export const mosqueTotal = (minutes: number) => `الاستعداد والوصول: ${arabicNumber(minutes)} دقيقة.`;
export const EARLY_SUMMARY = 'الوصول المبكر';
export const EARLY_CAPTION = 'الوصول قبل الأذان بالدقائق';

// Mosque actions.
export const usedIn = (count: number) => `مستخدم في ${arabicNumber(count)} صلوات`;
export const NOT_USED = 'غير مستخدم حاليًا';
export const STOP_USING = 'إلغاء استخدامه';
export const DELETE_MOSQUE = 'حذف المسجد';
export const KEEP_ONE_TOOLTIP = 'احتفظ بمسجد واحد على الأقل؛ أضف بديلًا أولًا.';
export const REPLACEMENT_TEXT = 'هذا المسجد مرتبط بصلوات. اختر مسجدًا بديلًا لها قبل التأكيد.';
export const REPLACEMENT_LABEL = 'المسجد البديل';
export const REPLACEMENT_EMPTY = 'اختر المسجد البديل';
export const CONFIRM = 'تأكيد';
export const CANCEL = 'إلغاء';

// The planned route features.
export const ROUTE_LATER_TITLE = 'تخصيص المسار لاحقًا';
export const routeLaterFeatures: readonly (readonly [string, string])[] = Object.freeze([
  ['التبكير لصلاة الجمعة', 'مهلة استعداد خاصة للجمعة قابلة للتخصيص.'],
  ['مسجد العمل ومسجد الحي', 'اختيار المسجد تلقائيًا حسب أيام العمل والعطلات.'],
]);

// Refusals of `reassignMosque` (a programming error: the controls never ask for them).
export const UNKNOWN_MOSQUE = 'Unknown mosque';
export const KEEP_ONE_MOSQUE = 'Keep at least one mosque';
export const CHOOSE_REPLACEMENT = 'Choose a replacement';
