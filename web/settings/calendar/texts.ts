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

/** The causes of a failed save the host names after its text ("Could not save calendar: full"). */
export type FileFailureCause = 'read-only' | 'full' | 'not a folder' | 'missing';

// What each cause is, and what the user can do about it.
const FILE_FAILURE_TEXTS: Readonly<Record<FileFailureCause, { reason: string; remedy: string }>> = Object.freeze({
  'read-only': {
    reason: 'مجلد التنزيلات للقراءة فقط ولا يقبل ملفات جديدة',
    remedy: 'اسمح بالكتابة فيه أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.',
  },
  full: {
    reason: 'القرص اللي عليه مجلد التنزيلات ممتلئ',
    remedy: 'فضّي مساحة على القرص، ثم صدّر مرة تانية.',
  },
  'not a folder': {
    reason: 'مكان مجلد التنزيلات فيه ملف وليس مجلدًا',
    remedy: 'انقل الملف ده أو غيّر اسمه، ثم صدّر مرة تانية.',
  },
  missing: {
    reason: 'مجلد التنزيلات غير موجود',
    remedy: 'أنشئ المجلد أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.',
  },
});

/** The cause a host text ends with, after its last colon; null when it names none. */
export function fileFailureCause(hostText: string): FileFailureCause | null {
  const split = hostText.lastIndexOf(': ');
  if (split < 0) return null;
  const cause = hostText.slice(split + 2);
  return Object.prototype.hasOwnProperty.call(FILE_FAILURE_TEXTS, cause) ? (cause as FileFailureCause) : null;
}

/** "السبب: <reason>." and what to do, for a host text that names its cause; null otherwise. */
export function fileFailureCauseText(hostText: string): { reason: string; remedy: string } | null {
  const cause = fileFailureCause(hostText);
  if (!cause) return null;
  const { reason, remedy } = FILE_FAILURE_TEXTS[cause];
  return { reason: `السبب: ${reason}.`, remedy };
}

/** The calendar card's line for a failed save: the cause and its remedy where the host names one. */
export function calendarExportFailedText(hostText: string): string {
  const folder = downloadFolderProblemText(hostText);
  if (folder) return folder;
  const cause = fileFailureCauseText(hostText);
  if (!cause) return CALENDAR_TEXTS.exportFailed;
  return `تعذّر حفظ ملف التقويم. ${cause.reason} لم نغيّر إعداداتك؛ ${cause.remedy}`;
}

/**
 * The host's word that the download folder could not be made or used ("Downloads folder is unavailable:
 * <folder>: <reason>") as the user reads it, naming the folder and the reason (with its remedy where the
 * reason is a cause the pages know); null for any other text.
 */
export function downloadFolderProblemText(hostText: string): string | null {
  if (!hostText.startsWith(FOLDER_PROBLEM_PREFIX)) return null;
  const problem = hostText.slice(FOLDER_PROBLEM_PREFIX.length);
  const split = problem.lastIndexOf(': ');
  if (split <= 0) return null;
  const folder = problem.slice(0, split);
  const reason = problem.slice(split + 2);
  const cause = fileFailureCauseText(problem);
  if (cause) return `تعذّر استخدام مجلد التنزيلات \u2068${folder}\u2069 أو إنشاؤه. ${cause.reason} ${cause.remedy}`;
  return `تعذّر استخدام مجلد التنزيلات \u2068${folder}\u2069 أو إنشاؤه: \u2068${reason}\u2069.`;
}
