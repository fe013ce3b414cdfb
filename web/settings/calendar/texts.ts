// The calendar export's own texts: the card's failures, the builder's refusals and the calendar names.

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
