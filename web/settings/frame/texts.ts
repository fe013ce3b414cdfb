// The settings page frame's own texts.
import { arabicName } from '../../frame/identity';

export const SETTINGS_TITLE = 'الإعدادات';
export const SETTINGS_LEAD = `خصّص ${arabicName} بما يناسب يومك، ثم احفظ التفضيلات.`;
export const SAVE_BUTTON_TEXT = 'حفظ التفضيلات';
export const SAVE_SCOPE_TEXT =
  'زر الحفظ يطبّق إعدادات الصلاة. الصوت ومكتبة الخلفيات والرسائل تُحفظ مباشرة؛ إدارة النصوص لها حفظ داخل نافذتها.';
export const TABS_LABEL = 'أقسام الإعدادات';
export const TOUR_BUTTON_TEXT = 'جولة تعريفية';
export const COMING_BADGE_TEXT = 'قريبًا';

export const STATUS_STORAGE_FAILED = 'تعذر الحفظ المحلي؛ صدّر إعداداتك من تبويب البيانات.';
export const STATUS_FIELDS_INVALID = 'راجع الحقول المحددة قبل الحفظ.';
export const STATUS_UNSAVED = 'تغييرات غير محفوظة';
export const STATUS_SAVED = 'إعدادات الصلاة والصارم محفوظة';

export const CITY_REQUIRED_TEXT = 'اكتب اسم المكان.';
export const TIME_ZONE_INVALID_TEXT = 'اختر منطقة زمنية صحيحة، مثل Africa/Cairo.';
export const MOSQUE_NAME_REQUIRED_TEXT = 'اكتب اسم المسجد.';
export const FORM_INVALID_TEXT = 'راجع بيانات المساجد وطريقة الحساب.';

export interface SettingsTab {
  caption: string;
  icon: string;
}

/** The five tabs by index; tab 1 is kept for its index but never shown. */
export const settingsTabs: readonly SettingsTab[] = Object.freeze([
  { caption: 'المواقيت', icon: 'explore' },
  { caption: 'المساجد والمسار', icon: 'mosque' },
  { caption: 'التنبيهات والمسجد', icon: 'notifications' },
  { caption: 'التشغيل', icon: 'desktop_windows' },
  { caption: 'البيانات', icon: 'folder' },
]);
