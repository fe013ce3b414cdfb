// The texts the main window and the settings page show around the settings, and the prayers' names.

import type { PerPrayer } from './model';

/** Arabic name of each prayer. */
export const arabicPrayerNames: Readonly<PerPrayer<string>> = Object.freeze({
  fajr: 'الفجر',
  dhuhr: 'الظهر',
  asr: 'العصر',
  maghrib: 'المغرب',
  isha: 'العشاء',
});

export const CONFIG_WRITE_FAILED_TEXT = 'تعذر الحفظ المحلي؛ صدّر إعداداتك قبل إغلاق الصفحة.';
export const SETTINGS_REFUSED_TEXT = 'راجع الموقع والمنطقة الزمنية والمدد؛ توجد قيمة غير صالحة.';
export const SETTINGS_IMPORTED_TEXT = 'تم تحميل الإعدادات للمراجعة؛ اضغط حفظ لتطبيقها.';
/** An imported file that is the saved settings themselves: there is nothing to save (the button is off). */
export const SETTINGS_IMPORTED_UNCHANGED_TEXT = 'الملف مطابق لإعداداتك المحفوظة؛ لا يوجد تغيير يحتاج حفظ.';
export const SETTINGS_FILE_REFUSED_TEXT = 'ملف الإعدادات غير صالح.';
/** Shown once at start when the stored settings could not be used; they are kept apart. */
export const STORED_CONFIG_REFUSED_TEXT =
  'تعذر قراءة إعداداتك المحفوظة، فبدأنا بالإعدادات الافتراضية. احتفظنا بنسخة من القديمة جانبًا ولم نحذفها.';
