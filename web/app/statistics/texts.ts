// The statistics page's own texts.
import type { DayAward } from '../celebrations/awards';
import type { DetailField } from './model';

export const statisticsTexts = {
  heading: 'إحصائيات الصلاة',
  label: 'تسجيلاتك الشخصية • الأسبوع من السبت للجمعة',
  previous: '← السابق',
  previousName: 'الأسبوع السابق',
  next: 'التالي →',
  nextName: 'الأسبوع التالي',
  exportRecords: 'تصدير السجل',
  allTotal: 'إجمالي التسجيلات من بداية المتابعة',
  achievementsName: 'أوسمتك من بداية المتابعة',
  trackingStart: 'بدأت المتابعة:',
  trackingEdit: 'تعديل',
  verified: ' حسب تسجيلك بعد الصلاة',
  mosqueTitle: 'حضور المسجد والصف الأول',
  mosqueLine: 'ملخص الأسبوع من السبت إلى الجمعة، حسب تسجيلاتك وتفاصيل المسجد التي اخترتها.',
  percentCaption: 'حصة المسجد من الصلوات المسجلة',
  weekRecords: 'تسجيلات الأسبوع',
  atMosque: ' • المسجد ',
  elsewhere: ' • البيت أو مكان آخر ',
  completeDays: 'أيام مكتملة هذا الأسبوع',
  completeUnit: 'يومًا مكتملًا',
  firstRowTitle: 'الصف الأول (بتسجيلك)',
  firstRowUnit: 'من التفاصيل المسجلة',
  gridTitle: 'سجل الصلوات الخمس',
  gridLine: 'اضغط على الصلاة لفتح نموذج التسجيل أو تعديل تفاصيلها وحذف تسجيلها.',
  gridNote: 'العلامة الرمادية تعني عدم وجود تسجيل. اللون والأيقونة يوضحان المكان؛ الخانات القادمة تظهر باهتة.',
  minutesTitle: 'الدقائق المستردة',
  minutesTag: 'هذا الأسبوع',
  minutesUnit: 'دقيقة تقديرية',
  minutesText: 'وقت محجوز تقديري لمسارات المسجد المسجلة، يشمل الاستعداد والمشي والصلاة والعودة.',
  minutesFooter: 'المتوسط على أيام الأسبوع التي مرّت:',
  rankingTitle: 'الصلوات الأكثر حضوراً',
  rankingTag: 'في المسجد • بتسجيلك',
  rankingFooter: 'عدد تسجيلات المسجد لكل صلاة في الأسبوع المعروض.',
  routeTitle: 'المسار والخطوات',
  routeTag: 'تقدير من مسافة المسجد',
  stepsUnit: 'خطوة تقريبًا',
  stepsText: 'تقدير حسب المسافة اللي أدخلتها ذهابًا وعودة لكل صلاة مسجلة في المسجد، مش قياس فعلي لحركتك.',
  distanceFooter: 'المسافة المقدّرة:',
  assumptionsTitle: 'المسافة للمسجد',
  assumptionsText:
    'المسافة في اتجاه واحد؛ مثلًا ٥٠٠ متر من البيت للمسجد. نحسب الذهاب والعودة تلقائيًا. الخطوات تقريبية بافتراض متوسط طول خطوة ٧٠ سم.',
  distanceLabel: 'المسجد يبعد عنك قد إيه؟',
  distanceName: 'المسافة للمسجد في اتجاه واحد',
  unitLabel: 'الوحدة',
  unitName: 'وحدة المسافة',
  meters: 'متر',
  kilometers: 'كيلومتر',
  placeholderMeters: 'مثال: 500',
  placeholderKilometers: 'مثال: 0.5',
  distanceRefused: 'أدخل مسافة أكبر من صفر وحتى ١٠٠ كم.',
  noDistance: 'أدخل مسافة المسجد',
  notificationsTitle: 'تفاصيل التعامل مع التنبيهات',
  noNotifications: 'لا توجد تفاعلات مسجّلة في الفترة المعروضة.',
  extraTitle: 'تفاصيل إضافية للأسبوع',
  firstRowOptional: 'تفصيل اختياري بتسجيلك',
  takbirOptional: 'تكبيرة الإحرام • تفصيل اختياري',
  dayHead: 'اليوم',
  totalHead: 'المسجّل',
  needsReview: 'مراجعة',
  makeup: 'قضاء',
  notYet: 'لم يحن موعد الصلاة',
  inMakeup: 'ضمن القضاء — اضغط لتسجيل أدائها أو تصحيحها',
  pastDay: 'تحتاج مراجعة — عدم التسجيل لا يعني عدم الصلاة',
  notRecorded: 'لم تسجّلها بعد',
  recordedAt: ' • وقت التسجيل ',
  none: '—',
} as const;

export const detailLabels: Readonly<Record<DetailField, string>> = {
  caughtTakbir: 'تكبيرة الإحرام',
  firstRow: 'الصف الأول',
  adhkar: 'أذكار بعد الصلاة',
  sunnah: 'السنة',
};

export const verbTexts = { edit: 'تعديل تسجيل', review: 'مراجعة', record: 'تسجيل' } as const;

export const starNames: Readonly<Record<DayAward, string>> = {
  gold: 'نجمة ذهبية: الصلوات الخمس في المسجد',
  silver: 'نجمة فضية: اكتمل تسجيل الصلوات الخمس',
};

export const awardNames: Readonly<Record<DayAward, string>> = { gold: 'الوسام الذهبي', silver: 'الوسام الفضي' };

export const logActions: Readonly<Record<string, string>> = { going: 'اختار القيام', snoozed: 'أجّل التنبيه' };
export const otherLogAction = 'عذر أو تغيير الخطة';

export const statisticsFormats = {
  ratio: (recorded: number, due: number) => `${recorded} من ${due} موعدًا حلّ`,
  total: (confirmed: number, due: number) => `${confirmed} من ${due}`,
  badgeName: (award: DayAward, count: number) => `${awardNames[award]}: ${count} يوم، من بداية المتابعة`,
  currentStreak: (days: number) => `سلسلة الاستمرار الحالية: ${days} يوم`,
  detail: (label: string, yes: number, given: number) => `${label}: ${yes} من ${given} تسجيلات محدّدة`,
  firstRowDetail: (yes: number, given: number) => `${yes} من ${given} تسجيلات محدّدة`,
  takbir: (yes: number, given: number) => `تكبيرة الإحرام: ${yes} من ${given} بتسجيلك`,
  dailyMinutes: (minutes: number) => `${minutes} دقيقة`,
  dayTotal: (count: number) => `${count} من 5`,
  rankingName: (name: string) => `تسجيلات المسجد لصلاة ${name}`,
  prayer: (name: string) => `صلاة ${name}`,
  cellName: (verb: string, name: string, date: string) => `${verb} صلاة ${name} يوم ${date}`,
  kilometers: (text: string) => `${text} كم`,
};
