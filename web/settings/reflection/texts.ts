// Texts of the daily reflection card.

export const reflectionCardTexts = Object.freeze({
  heading: 'وقفة التأمل اليومية',
  hint: 'نص عشوائي من المحتوى المفعّل يثبت طوال اليوم حتى بعد إعادة الفتح، ويتغيّر مع يومك المحلي دون تكرار نص اليوم السابق طالما فيه بديل.',
  kind: 'نوع المحتوى المعروض',
  kindHint: 'بيحدد نوع النص اللي يظهر في وقفة التأمل اليومية، مش المعاينة بس. احفظ لتطبيق تغيير النوع.',
  shuffle: 'غيّر النص',
  shuffleTitle: 'اختيار نص آخر وحفظه لباقي اليوم',
  shuffleDisabledTitle: 'فعّل نصين على الأقل من النوع المختار لتغيير النص.',
  manage: 'إدارة محتوى وقفة التأمل',
});

export const reflectionKindOptions: ReadonlyArray<readonly [string, string]> = Object.freeze([
  ['mixed', 'آيات وخواطر معًا'],
  ['verse', 'آيات قرآنية'],
  ['thought', 'خواطر وتأملات'],
]);
