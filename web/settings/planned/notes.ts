// Notes on planned features: texts only, nothing on the page acts on them.
import { platformName } from '../../frame/platform';
import { el } from '../../frame/ui/elements';
import { comingFeature, settingsCard } from '../frame/fields';
import { COMING_BADGE_TEXT } from '../frame/texts';

export const plannedTexts = Object.freeze({
  card: 'ميزات مخططة',
  duhaTitle: 'الضحى والسنن والأذكار',
  duhaText: 'تذكيرات اختيارية بعد استقرار تجربة الصلاة الأساسية.',
  later: 'ميزات مخططة لاحقًا',
  work: 'ميزات بيئة العمل',
});

export const workNotes: ReadonlyArray<readonly [string, string]> = Object.freeze([
  ['مشاركة الشاشة والاجتماعات', `تكييف التنبيه أثناء مشاركة الشاشة بعد اختبار تكامل ${platformName}.`],
  ['التأجيل أثناء المكالمات', 'تأجيل تلقائي محدود عند المكالمات، دون تجاوز وقت الاستعداد الأخير.'],
  ['وضع عدم الإزعاج', `تكامل اختياري مع إعدادات التركيز في ${platformName}.`],
  ['استراحات الشاشة', 'تذكيرات اختيارية لترك الشاشة خلال اليوم.'],
  ['الورد اليومي', 'تخصيص الورد يأتي لاحقًا؛ تسجيلات الصلاة متاحة في صفحة الإحصائيات.'],
]);

/** The first tab's card of planned features. */
export function buildPlannedCard(panel: HTMLElement): void {
  const card = settingsCard(plannedTexts.card);
  card.appendChild(comingFeature(plannedTexts.duhaTitle, plannedTexts.duhaText));
  panel.appendChild(card);
}

/** The collapsible of later features (reminders tab): one badge on the work section's caption. */
export function buildUpcomingFeatures(panel: HTMLElement): void {
  const work = el(
    'details',
    { id: 'settingsUpcomingWork', class: 'settings-upcoming-work' },
    el('summary', {}, plannedTexts.work, el('span', { class: 'coming-badge' }, COMING_BADGE_TEXT)),
  );
  for (const [title, text] of workNotes) {
    const note = comingFeature(title, text);
    note.querySelector('.coming-badge')?.remove();
    work.appendChild(note);
  }
  panel.appendChild(
    el('details', { class: 'settings-native-card settings-upcoming' }, el('summary', {}, plannedTexts.later), work),
  );
}
