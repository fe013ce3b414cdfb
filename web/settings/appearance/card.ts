// The appearance card (start-up tab): how times are written everywhere, 12 or 24 hours.
import { el } from '../../frame/ui/elements';
import { comingFeature, settingsCard } from '../frame/fields';

export const appearanceTexts = Object.freeze({
  heading: 'المظهر',
  timeFormat: 'نظام عرض الوقت',
  darkTitle: 'الوضع الليلي والتلقائي',
  darkText: 'المظهر الفاتح الحالي هو الهوية المعتمدة لهذه النسخة.',
});

export const timeFormatOptions: ReadonlyArray<readonly [string, string]> = Object.freeze([
  ['12h', '١٢ ساعة — صباحًا ومساءً'],
  ['24h', '٢٤ ساعة'],
]);

export function buildAppearanceCard(panel: HTMLElement): void {
  const card = settingsCard(appearanceTexts.heading);
  const select = el('select', { 'data-field': 'timeFormat', 'aria-label': appearanceTexts.timeFormat });
  for (const [value, caption] of timeFormatOptions) select.appendChild(el('option', { value }, caption));
  card.append(
    el('label', { class: 'stitch-field' }, el('span', {}, appearanceTexts.timeFormat), select),
    comingFeature(appearanceTexts.darkTitle, appearanceTexts.darkText),
  );
  panel.appendChild(card);
}
