// The onboarding tour's texts. Those that name a default (the place, the length and number of the
// temporary openings) take it from the settings model, so they stay true when a default changes.
import { platformName } from '../../frame/platform';
import { defaultConfig } from '../../prayer/config/model';
import { prayerScreenSettings } from '../../strict/prayer-screen/session';
import { arabicName } from '../../frame/identity';

const minuteWords = ['', 'دقيقة واحدة', 'دقيقتان', 'ثلاث دقائق', 'أربع دقائق', 'خمس دقائق'];
const timeWords = [
  'ولا مرة',
  'مرة واحدة',
  'مرتان',
  'ثلاث مرات',
  'أربع مرات',
  'خمس مرات',
  'ست مرات',
  'سبع مرات',
  'ثماني مرات',
  'تسع مرات',
  'عشر مرات',
];
const arabicNumber = new Intl.NumberFormat('ar-EG');

/** A count of minutes (1 to 5) or of times (0 to 10) in words; a figure beyond the table. */
export function minutesInWords(n: number): string {
  return minuteWords[n] || `${arabicNumber.format(n)} دقائق`;
}
export function timesInWords(n: number): string {
  return timeWords[n] ?? `${arabicNumber.format(n)} مرة`;
}

const defaults = prayerScreenSettings(defaultConfig);
const defaultCity = defaultConfig.city;
const defaultMinutes = minutesInWords(defaults.minutes);
const defaultTimes = timesInWords(defaults.limit);

export const tourTexts = Object.freeze({
  steps: [
    {
      title: 'المكان والمواقيت',
      text: `ابدأ بمكانك الصحيح، وبعدها احفظ التفضيلات. الافتراضي ${defaultCity}؛ لو أنت في مدينة أو دولة تانية، اضبط الموقع والمنطقة الزمنية من هنا، وراجع المواقيت مع مسجدك.`,
    },
    {
      title: 'متى أنبّهك؟',
      text: `حدّد وقت تقفيل الشغل، والوضوء والتجهيز، والمشي للمسجد. ${arabicName} بيجمع المدد علشان يبدأ معاك في الوقت المناسب. أي تعديل تعمله بعد الجولة محتاج حفظ التفضيلات.`,
    },
    {
      title: 'مسار يومك',
      text: 'هنا بتشوف مراحل الصلاة القادمة: تقفيل الشغل، والتجهيز، والذهاب، والصلاة، والعودة. الأوقات بتتغيّر حسب إعداداتك؛ ومدد الإقامة والصلاة تقديرية.',
    },
    {
      title: 'الفتح المؤقت وتسجيل الصلاة',
      text: `لو احتجت ترجع للجهاز للضرورة، تقدر تستخدم الفتح المؤقت. الافتراضي ${defaultMinutes} للمرة، و${defaultTimes} في اليوم؛ وتقدر تضبط المدة والعدد من هنا، وبعدها تحفظ التفضيلات.`,
      hint: 'زر «صليت ورجعت» بيتاح بعد خمس دقائق من ظهور شاشة الصلاة؛ الشاشة مش بتفتح تلقائيًا بعدهم. ولو رجعت شاشة الصلاة بعد فتح مؤقت، انتظار الخمس دقائق بيبدأ من جديد. الفتح المؤقت لا يمد نهاية مسار الصلاة والعودة.',
    },
    {
      title: 'جرّب قبل ما تبدأ',
      text: 'زر تجربة المسار يوريك المراحل والتنبيهات بوقت مختصر، من غير ما يسجّل صلاة في إحصائياتك. بعد الجولة، جرّبه علشان تعرف شكل النظام الصارم والفتح المؤقت.',
    },
    {
      title: `${arabicName} شغّال في الخلفية`,
      text: `إغلاق النافذة بيسيبه شغّال بجوار الساعة. افتحه من الأيقونة، واختار خروج لو عايز تقفله تمامًا. لو فعّلت البدء مع ${platformName}، يبدأ في الخلفية؛ وفتحه بنفسك يُظهر النافذة.`,
    },
  ] as const,
  /** The last step's text where the desktop shows no tray icon: the window minimizes, the app bar quits. */
  lastStepWithoutTray: `إغلاق النافذة بيصغّرها، و${arabicName} بيفضل شغّال وظاهر في مبدّل النوافذ، لأن سطح المكتب ده مش بيعرض أيقونة بجوار الساعة. لو عايز تقفله تمامًا، اضغط «خروج» أعلى الصفحة أو Ctrl+Q. لو فعّلت البدء مع ${platformName}، يبدأ مصغّرًا؛ وفتحه بنفسك يُظهر النافذة.`,
  stepCount: (n: number, of: number) => `خطوة ${n} من ${of}`,
  where: (settings: boolean) => `تقدر تلاقي الجزء ده في ${settings ? 'الإعدادات' : 'صفحة يومك'}.`,
  intro: {
    count: `أهلًا بيك في ${arabicName}`,
    title: `مهم: ${arabicName} هيوقف استخدامك للجهاز وقت الصلاة`,
    description:
      'مع الأذان، هتظهر شاشة بملء الشاشة توقف استخدامك المعتاد للجهاز لخمس دقايق على الأقل، مع فتح مؤقت محدود للضرورة.',
    why: `وسط الشغل، سهل نقول «هخلّص دي وأقوم» ونلاقي الوقت سرقنا. ${arabicName} معمول علشان يساعدك تاخد الوقفة دي وتقوم تصلّي في ميعادك.`,
    setupLead: `قبل ما تبدأ، اضبط ${arabicName} بما يناسب يومك:`,
    setup:
      ' راجع مكانك ومواقيت الصلاة، وحدّد مدد تقفيل الشغل والاستعداد والمشي، واضبط مدة الفتح المؤقت وعدد فرصه. الجولة هتعرّفك مكان الإعدادات، وبعدها جرّب المسار علشان تعرف إيه اللي هيحصل.',
    wish: 'خد بالأسباب، وسيب للشغل وقفة… وربنا يبارك لك في وقتك.',
  },
  closing: {
    count: 'خلصنا الأساسيات',
    title: `بداية موفقة مع ${arabicName}`,
    description: 'دي كانت الأساسيات، ولسه فيه حاجات تساعدك في رحلتك:',
    features: [
      'تسجيل الصلاة ومراجعة إحصائياتك.',
      'وقفة التأمل اليومية بآيات وخواطر.',
      'رسائل المراحل ومكتبتك الصوتية الشخصية.',
      'اختيار الخلفيات وتخصيص مسار المسجد.',
    ] as const,
    wish: `اعقد النية، وخدها خطوة بخطوة. استكشف ${arabicName} براحتك، وربنا يعينك على الصلاة في وقتها ويبارك في يومك. رحلة موفقة!`,
  },
  skip: {
    title: 'هتتخطّى الجولة؟',
    description: 'قبل ما تبدأ، راجع أهم ٣ إعدادات:',
    items: [
      {
        title: 'مكانك ومواقيت الصلاة',
        text: `الافتراضي ${defaultCity}. اضبط مكانك والمنطقة الزمنية وطريقة الحساب، وراجع المواقيت مع مسجدك علشان التنبيه ييجي في وقته الصحيح.`,
      },
      {
        title: 'الفتح المؤقت للضرورة',
        text: `الافتراضي ${defaultMinutes} للمرة و${defaultTimes} يوميًا. راجع المدة وعدد الفرص بما يناسب احتياجك.`,
      },
    ] as const,
    startupTitle: `بدء ${arabicName} مع ${platformName}`,
    startupText: `فعّله لو عايز ${arabicName} يبدأ مع الجهاز في الخلفية؛ لو مش مفعّل، هتحتاج تفتحه بنفسك.`,
    hint: 'افتح أي بند لتفاصيله، واحفظ التفضيلات بعد التعديل. تقدر تعيد الجولة من الإعدادات في أي وقت.',
    back: 'كمّل الجولة',
    confirm: 'تخطّي دلوقتي',
  },
  primary: { intro: 'فهمت، نكمّل', closing: 'ابدأ ضبط المكان', last: 'ختام الجولة', next: 'التالي' },
  previous: 'السابق',
  skipButton: 'تخطي',
  closeLabel: { confirm: 'الرجوع للجولة', intro: 'إغلاق التنبيه', step: 'تخطي الجولة' },
  footer: 'تقدر تعيد الجولة من أسفل الإعدادات في أي وقت.',
  saveFailed: 'تعذر حفظ حالة الجولة؛ ممكن تظهر تاني عند إعادة الفتح.',
});
