// Texts of the content manager.
import type { ContentKind } from '../../prayer/content/library';

export const managerTitles: Readonly<Record<ContentKind, string>> = Object.freeze({
  coaching: 'إدارة رسائل التايمر',
  reflection: 'إدارة وقفة التأمل',
});

/** The groups the manager offers per kind, in order, with their captions. */
export const managerGroups: Readonly<Record<ContentKind, ReadonlyArray<readonly [string, string]>>> = Object.freeze({
  coaching: [
    ['intention', 'الاستعانة والنية'],
    ['finish', 'تقفيل الشغل'],
    ['detach', 'فك الارتباط بالشغل'],
    ['move', 'الحركة والتهيؤ'],
    ['near', 'قرب القيام'],
    ['prepare', 'التجهيز والوصول'],
  ],
  reflection: [
    ['verse', 'آيات قرآنية'],
    ['thought', 'خواطر وتأملات'],
  ],
});

export const managerTexts = Object.freeze({
  lead: 'الأصلي يمكنك إخفاؤه واستعادته. إضافاتك يمكنك تعديلها أو حذفها.',
  close: 'إغلاق',
  closeLabel: 'إغلاق إدارة المحتوى',
  group: 'المجموعة',
  groupLabel: 'مجموعة المحتوى',
  listLabel: 'قائمة المحتوى',
  empty: 'لا توجد نصوص في هذه المجموعة؛ أضف نصًا.',
  placeholder: 'اختر نصًا لمراجعة تفاصيله، أو أضف نصك.',
  text: 'النص',
  textLabel: 'نص المحتوى',
  source: 'المصدر',
  sourceLabel: 'مصدر المحتوى',
  note: 'تعليق أسفل النص — اختياري',
  noteLabel: 'ملاحظة المحتوى',
  enabled: 'إظهار هذا النص',
  hidden: 'مخفي',
  shown: 'ظاهر',
  own: ' · من إضافاتك',
  builtIn: ' · أصلي',
  originOwn: 'عدّل النص ثم اضغط حفظ التغييرات لتطبيقه.',
  originBuiltIn: 'نص أصلي محفوظ؛ غيّر ظهوره دون حذف الأصل.',
  commit: 'اعتماد تعديل النص',
  remove: 'حذف إضافتي',
  add: 'إضافة نص',
  cancel: 'إلغاء',
  save: 'حفظ التغييرات',
  toggled: 'التغيير داخل النافذة؛ اضغط حفظ التغييرات لتطبيقه.',
  committed: 'اعتمد التعديل؛ احفظ التغييرات لتطبيقه.',
  limit: 'وصلت للحد المتاح: مئة نص مضاف.',
  added: 'اكتب النص، ثم احفظ التغييرات.',
  removed: 'حُذف من المسودة؛ الحفظ يطبق الحذف والإلغاء يستعيده.',
  blank: 'اكتب النص أولًا.',
  verseSource: 'اكتب اسم السورة ورقم الآية، وراجع صحة النص قبل الحفظ.',
  incomplete: 'أكمل النصوص الجديدة ومصدر كل آية، أو احذف الإضافة غير المكتملة قبل الحفظ.',
  saveFailed: 'تعذّر حفظ المحتوى على الجهاز. احتفظ بنصك وحاول مجددًا.',
});
