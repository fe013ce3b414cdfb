// The calculation rows of the place card's advanced section: the method, the Asr madhab and the five
// manual offsets. The method list is bound to its field by the page; the madhab and the offsets are
// written here.
import { prayerIds } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import { calculationMethods } from '../../prayer/methods';
import { arabicMethodNames } from '../../prayer/notices';
import { append, el, setText } from '../../frame/ui/elements';
import type { SettingsCardRefresh, SettingsPage } from '../frame/types';
import {
  MADHAB_CAPTION,
  MADHAB_HANAFI,
  MADHAB_HANAFI_NOTE,
  MADHAB_STANDARD,
  MADHAB_STANDARD_NOTE,
  METHOD_CAPTION,
  OFFSETS_CAPTION,
  OFFSETS_NOTE,
} from './texts';

export const OFFSET_LIMIT = 30;

/** The offset after one press: one minute up or down, kept within -30..30. */
export function steppedOffset(offset: number, step: 1 | -1): number {
  const base = Number.isFinite(offset) ? offset : 0;
  return Math.max(-OFFSET_LIMIT, Math.min(OFFSET_LIMIT, base + step));
}

function madhabChoice(value: 'standard' | 'hanafi', caption: string, note: string): HTMLLabelElement {
  return el(
    'label',
    { class: 'location-madhab-option' },
    el('input', { type: 'radio', name: 'settingsMadhab', value }),
    el('span', {}, el('strong', {}, caption), el('small', {}, note)),
  );
}

/** Builds the three rows into the place card's advanced section (found in `panel`). */
export function buildCalculationRows(panel: HTMLElement, page: SettingsPage): SettingsCardRefresh | void {
  const advanced = panel.querySelector<HTMLElement>('.location-advanced');
  if (!advanced) return;

  const select = el('select', { class: 'location-calculation-select', 'data-field': 'method' });
  for (const method of calculationMethods) {
    select.appendChild(el('option', { value: method.id }, arabicMethodNames[method.id] ?? method.displayName));
  }
  const methodRow = el(
    'div',
    { class: 'location-calculation-row' },
    el('label', { class: 'stitch-field' }, el('span', {}, METHOD_CAPTION), select),
  );

  const standard = madhabChoice('standard', MADHAB_STANDARD, MADHAB_STANDARD_NOTE);
  const hanafi = madhabChoice('hanafi', MADHAB_HANAFI, MADHAB_HANAFI_NOTE);
  const madhabRow = el(
    'fieldset',
    { class: 'location-madhab-row' },
    el('legend', {}, MADHAB_CAPTION),
    el('div', { class: 'location-madhab-options' }, standard, hanafi),
  );
  const hanafiInput = hanafi.querySelector('input') as HTMLInputElement;
  const standardInput = standard.querySelector('input') as HTMLInputElement;
  for (const input of [standardInput, hanafiInput]) {
    input.addEventListener('change', () => {
      if (input.checked) page.updateDraft({ hanafi: input.value === 'hanafi' });
    });
  }

  const figures = new Map<string, HTMLElement>();
  const cells = prayerIds.map((prayer) => {
    const figure = el('span', { id: `val-${prayer}`, class: 'location-offset-value' });
    figures.set(prayer, figure);
    const press = (step: 1 | -1) => () => {
      const offsets = page.draft().offsets;
      page.updateDraft({ offsets: { ...offsets, [prayer]: steppedOffset(offsets[prayer], step) } });
    };
    const minus = el('button', { type: 'button', class: 'stitch-control', 'data-step': '-1' }, '-');
    const plus = el('button', { type: 'button', class: 'stitch-control', 'data-step': '1' }, '+');
    minus.addEventListener('click', press(-1));
    plus.addEventListener('click', press(1));
    return el(
      'div',
      { class: 'location-offset-cell', role: 'group', 'aria-label': arabicPrayerNames[prayer] },
      el('span', { class: 'location-offset-name' }, arabicPrayerNames[prayer]),
      el('div', { class: 'location-offset-stepper', dir: 'ltr' }, minus, figure, plus),
    );
  });
  const offsetRow = el(
    'div',
    { class: 'location-offset-row' },
    el('div', { class: 'location-offset-headline' }, el('strong', {}, OFFSETS_CAPTION), el('small', {}, OFFSETS_NOTE)),
    el('div', { class: 'location-offset-grid' }, ...cells),
  );

  append(advanced, methodRow, madhabRow, offsetRow);

  return () => {
    const draft = page.draft();
    const isHanafi = draft.hanafi === true;
    if (hanafiInput.checked !== isHanafi) hanafiInput.checked = isHanafi;
    if (standardInput.checked !== !isHanafi) standardInput.checked = !isHanafi;
    for (const prayer of prayerIds) {
      const value = draft.offsets?.[prayer];
      setText(figures.get(prayer), typeof value === 'number' && Number.isFinite(value) ? String(value) : '');
    }
  };
}
