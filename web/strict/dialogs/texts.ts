// The texts of the record and review dialogs.
export const recordTexts = Object.freeze({
  demoBadge: 'تجربة • لا تحفظ في السجل',
  badge: 'بتأكيدك بعد الصلاة',
  editTitle: 'تعديل تسجيل',
  confirmTitle: 'تأكيد أداء',
  prayerWord: ' صلاة ',
  place: 'مكان الصلاة',
  timing: 'أداء الصلاة',
  onTime: 'صليتها في وقتها',
  makeup: 'صليتها قضاء',
  details: 'تفاصيل اختيارية',
  caughtTakbir: 'تكبيرة الإحرام',
  firstRow: 'الصف الأول',
  adhkar: 'أذكار بعد الصلاة',
  sunnah: 'السنة',
  note: 'اختيارات مستقلة ولا تغيّر شروط الأوسمة. عدم التحديد لا يعني عدم الأداء.',
  editHint: 'يمكنك تعديل المكان أو إلغاء تسجيل غير صحيح.',
  confirmHint: 'اضغط التأكيد بعد أن تكون صلّيت فعلًا. اختيار القيام وحده لا يسجّل الصلاة.',
  saveEdit: 'حفظ التعديلات',
  saveConfirm: 'تأكيد: صليت',
  cancel: 'إلغاء',
  remove: 'حذف التسجيل',
  notYet: 'التأكيد متاح بعد دخول وقت الصلاة.',
});

export const reviewTexts = Object.freeze({
  title: 'مراجعة صلاة ',
  explain: 'عدم التسجيل لا يحدد هل صلّيتها. اختر ما حدث فعلًا.',
  performed: 'صليتها في وقتها · تسجيل التفاصيل',
  missed: 'لم أُصلِّها',
  later: 'أراجعها لاحقًا',
});

export const recordFlowTexts = Object.freeze({
  saved: (prayerName: string) => `تم تسجيل صلاة ${prayerName} بتأكيدك.`,
  removed: 'تم إلغاء التسجيل؛ الصلاة غير مؤكدة ويمكن تسجيلها مجددًا.',
});
