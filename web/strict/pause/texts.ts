// The texts of the pause strip and the pause window.
export const pauseTexts = Object.freeze({
  label: 'فتح مؤقت',
  remainingLabel: 'المتبقي للرجوع لتنبيه الصلاة',
  returnLabel: 'خلصت، ارجع لتنبيه الصلاة',
  hideLabel: 'إخفاء العداد فقط',
  hideTitle: 'إخفاء العداد فقط؛ تنبيه الصلاة هيرجع في موعده',
  gripLabel: 'اسحب لتغيير حجم العداد',
  gripTitle: 'اسحب لتغيير الحجم',
  windowTitle: 'اسحب لتحريك العداد، واسحب الركن لتغيير حجمه',
  readFailed: 'تعذر قراءة الوقت',
  actionFailed: 'تعذر تنفيذ الاختيار',
  resizeFailed: 'تعذر تغيير الحجم',
  restoreFailed: 'تعذر استعادة حجم العداد',
});
