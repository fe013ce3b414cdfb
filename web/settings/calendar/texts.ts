// The calendar export's own texts: the card's failures, the builder's refusals and the calendar names.
import { arabicName } from '../../frame/identity';

export const CALENDAR_TEXTS = Object.freeze({
  settingsInvalid: 'راجع إعدادات المكان والمواقيت المحفوظة أولًا.',
  daysInvalid: 'اختار مدة من يوم إلى ٩٠ يومًا.',
  titleOrPrivacyInvalid: 'راجع عنوان الموعد وخصوصيته.',
  customTitleInvalid: 'اكتب عنوانًا من ١ إلى ٨٠ حرفًا في سطر واحد.',
  startInvalid: 'اختار بداية من النهارده وحتى ٩٠ يومًا قادمًا.',
  noPrayer: 'اختار صلاة واحدة على الأقل.',
  timesMissing: 'بعض مواقيت الفترة غير متاحة؛ راجع المكان وطريقة الحساب قبل التصدير.',
  blockInvalid: 'فترة الصلاة غير صالحة؛ راجع المدد المحفوظة.',
  nothingToExport: 'مفيش مواعيد متاحة للاختيارات دي.',
  previewFailed: 'تعذّر تجهيز معاينة التقويم.',
  exportFailed: 'تعذّر حفظ ملف التقويم. لم نغيّر إعداداتك؛ حاول مرة تانية.',
  // Refusals of the text builder; the card shows exportFailed instead.
  instantInvalid: 'التاريخ غير صالح.',
  exportIdInvalid: 'تعذر تجهيز معرّف ملف التقويم.',
  blockKeyInvalid: 'موعد الصلاة غير صالح.',
  calendarNamePrayer: 'مواعيد الصلاة',
  calendarNameBusy: 'الأوقات المحجوزة',
  busyTitle: 'Busy',
  prayerTitlePrefix: 'صلاة ',
});

// The card's markup and status texts.
export const CARD_TEXTS = Object.freeze({
  title: 'وقت الصلاة في التقويم',
  lead: `صدّر المواعيد للفترة اللي تختارها، واستوردها في تقويم جوجل أو أوتلوك بحالة «مشغول». الحساب من إعدادات ${arabicName} المحفوظة.`,
  startLabel: 'بداية الفترة',
  startName: 'بداية فترة التقويم',
  daysLabel: 'مدة التصدير بالأيام',
  daysHint: 'من يوم إلى ٩٠ يومًا',
  visibilityLabel: 'خصوصية المواعيد',
  visibilityOptions: [
    ['default', 'حسب إعدادات التقويم'],
    ['private', 'خاص — إخفاء التفاصيل'],
    ['public', 'عام — وفق صلاحيات مشاركة التقويم'],
  ] as const,
  titleModeLabel: 'العنوان اللي يظهر في التقويم',
  titleModeName: 'عنوان مواعيد التقويم',
  titleModeOptions: [
    ['prayer', 'اسم الصلاة'],
    ['busy', 'مشغول فقط (Busy)'],
    ['custom', 'عنوان أكتبه بنفسي'],
  ] as const,
  customLabel: 'العنوان المخصص',
  customPlaceholder: 'مثال: وقت غير متاح',
  customName: 'العنوان المخصص للتقويم',
  privacyHint:
    'كل المواعيد بحالة «مشغول». الخصوصية تتحكم في ظهور التفاصيل حسب مشاركة تقويمك؛ الموعد الخاص يقدر يظهر وقتًا مشغولًا من غير تفاصيل.',
  optionsSummary: 'اختيار الصلوات والفترة المحجوزة',
  prayersLegend: 'الصلوات اللي تحب تحجز وقتها',
  prayerNamePrefix: 'تصدير صلاة ',
  windDown: 'ضمّ مهلة تقفيل الشغل للفترة المحجوزة',
  windDownHint: 'الفترة الأساسية من القيام والاستعداد للصلاة لحد العودة، حسب مدد كل صلاة المحفوظة.',
  savedHint: 'التصدير من الإعدادات المحفوظة، من غير سجل صلواتك أو إحداثيات مكانك.',
  unsavedHint: 'عندك تعديلات غير محفوظة؛ احفظ التفضيلات الأول لو عايزها تدخل في التصدير.',
  snapshotHint: `ده ملف ثابت، مش مزامنة. تغيير المكان أو المدد في ${arabicName} مش هيعدّل المواعيد المستوردة. إعادة استيراد نفس الفترة ممكن تكرّر المواعيد.`,
  exportButton: 'صدّر ملف التقويم',
  helpSummary: 'أستورد الملف إزاي؟',
  help: [
    'في تقويم جوجل: افتح الإعدادات ثم «الاستيراد والتصدير»، واختار الملف والتقويم المطلوب. في أوتلوك: استخدم استيراد ملف تقويم، أو «إضافة تقويم» ثم التحميل من ملف، حسب نسختك.',
    'اختار التقويم اللي الآخرين بيراجعوا تفرغك منه، واتأكد بعد الاستيراد إن موعد الصلاة ظاهر «مشغول». ظهورك مشغول يعتمد على إعدادات مشاركة التقويم وأداة الحجز عندك.',
    `لو هتستبدل نفس الفترة، راجع مواعيد ${arabicName} المستوردة قبل كده لتجنّب التكرار؛ الملف مش بيحذف أو يحدّث القديم تلقائيًا.`,
  ],
  preparing: 'بنجّهز ملف التقويم…',
  todayEndedNote: 'مواعيد النهارده اللي انتهت مش هتدخل في الملف.',
});

const FOLDER_PROBLEM_PREFIX = 'Downloads folder is unavailable: ';

/**
 * The host's word that the download folder could not be made or used ("Downloads folder is unavailable:
 * <folder>: <reason>") as the user reads it, naming the folder and the reason; null for any other text.
 */
export function downloadFolderProblemText(hostText: string): string | null {
  if (!hostText.startsWith(FOLDER_PROBLEM_PREFIX)) return null;
  const problem = hostText.slice(FOLDER_PROBLEM_PREFIX.length);
  const split = problem.lastIndexOf(': ');
  if (split <= 0) return null;
  const folder = problem.slice(0, split);
  const reason = problem.slice(split + 2);
  return `تعذّر استخدام مجلد التنزيلات \u2068${folder}\u2069 أو إنشاؤه: \u2068${reason}\u2069.`;
}
