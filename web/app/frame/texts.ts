// The main window's own texts: the root's notices and the day page's fixed and composed texts.
import { platformName } from '../../frame/platform';
import type { KeptNotice } from '../../frame/storage';
import { arabicName } from '../../frame/identity';

export const rootTexts = Object.freeze({
  settingsSaved: 'تم حفظ التفضيلات محليًا.',
  startupSyncFailed: 'تعذر تغيير بدء التشغيل؛ لم نحفظ التغيير.',
  previewDesktopOnly: `معاينة الصارم الكاملة متاحة في نسخة ${platformName}.`,
  previewFailed: 'تعذّر بدء معاينة الصارم؛ بيانات الصلاة لم تتغير.',
  bellFailed: 'تعذر تشغيل النغمة. جرّب زر الاستماع مرة أخرى.',
  missedSaved: 'حفظنا اختيارك؛ يمكنك تسجيل قضاءها لاحقًا.',
  trackingStartRefused: 'اختر اليوم أو أمس؛ تاريخ بدايتك المحفوظ يظل متاحًا.',
  previewFlagFailed: 'تعذر حفظ حالة المعاينة محليًا.',
  previewListenFailed: 'تعذر ربط معاينة الوضع الصارم.',
});

export const statusTexts = Object.freeze({
  storageFailed: 'تعذر الحفظ المحلي؛ صدّر إعداداتك.',
  desktop: `نسخة ${platformName} • المواقيت محسوبة محليًا`,
  browser: 'معاينة متصفح محلية • التنبيه يتطلب بقاء الصفحة مفتوحة • المواقيت محسوبة',
  demoButton: 'تجربة المسار',
});

export const dayTexts = Object.freeze({
  sinceAdhan: 'مضى على أذان الصلاة',
  untilAdhan: 'الوقت المتبقي للأذان القادم',
  adhanAt: 'موعد الأذان: ',
  adjustNotifications: 'ضبط التنبيهات',
  selectedLegend: (name: string) => `المسار المختار (${name})`,
  freeLegend: 'وقت متاح تختاره بنفسك',
  freeStretch: 'وقت متاح',
  freeTitle: (minutes: string) => `فترة متاحة: ${minutes} دقيقة`,
  gapsCaption: 'الوقت المتاح بين المسارات:',
  showRoute: (name: string) => `عرض مسار ${name}`,
  now: (time: string) => `الآن ${time}`,
  journeyTitle: (name: string) => `مسار صلاة ${name} للمسجد والعودة`,
  journeyTotal: (minutes: string) => `المدة الكلية المحجوزة: ${minutes} دقيقة`,
  expand: 'عرض التفاصيل ⌄',
  collapse: 'عرض مختصر ⌃',
  minutes: (n: string) => `${n} دقيقة`,
  stageTitles: ['التهيئة وتقفيل الشغل', 'التجهيز والوصول للمسجد', 'الأذان', 'الإقامة التقديرية', 'العودة'],
  stageLabels: ['تقفيل الشغل', 'التجهيز والطريق', 'انتظار الإقامة', 'الصلاة جماعة', 'العودة'],
});

/** The app bar's way out on a desktop without a tray icon (the tray menu's own word). */
export const appBarTexts = Object.freeze({
  quit: 'خروج',
  quitTitle: `إنهاء ${arabicName} تمامًا (Ctrl+Q)`,
});

export const footerTexts = Object.freeze({
  about: `عن ${arabicName}`,
  feedback: 'شاركنا رأيك',
  feedbackTitle: 'اقتراح، مشكلة، أو تجربة حابب تحكيها',
  feedbackFailed: 'تعذر فتح الفورم؛ حاول مرة ثانية.',
});

/**
 * The start's word on the host's copy of the saved data: that what the engine's store lost was put back,
 * and where a store that could not be read was set aside; "" when neither happened.
 */
export function keptNoticeText(notice: KeptNotice | null): string {
  if (!notice) return '';
  const parts: string[] = [];
  if (notice.restored) {
    parts.push('فقد مخزن البيانات الداخلي بعض ما حفظته، فاستعدنا بياناتك من النسخة التي يحفظها البرنامج على جهازك.');
  }
  if (notice.setAside) {
    parts.push(`تعذّرت قراءة مخزن البيانات السابق، فنقلناه جانبًا دون حذفه إلى \u2068${notice.setAside}\u2069.`);
  }
  return parts.join(' ');
}
