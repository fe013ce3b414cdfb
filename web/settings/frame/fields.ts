// The settings page's building blocks: cards, buttons, planned-feature notes, labelled boxes bound
// to a draft field, the number boxes' reading of Arabic digits, and the preview icon that sits beside
// a heading.
import { westernDigits } from '../../frame/digits';
import { append, el } from '../../frame/ui/elements';
import { COMING_BADGE_TEXT } from './texts';

/** A card: a section headed by a level-2 heading. */
export function settingsCard(title: string): HTMLElement {
  return el('section', { class: 'settings-native-card' }, el('h2', {}, title));
}

/** A button whose text is also its accessible name. */
export function actionButton(text: string): HTMLButtonElement {
  return el('button', { type: 'button', class: 'stitch-control' }, text);
}

/** A note on a feature that is planned: the title in bold with its badge, then the text. */
export function comingFeature(title: string, text: string): HTMLElement {
  return el(
    'div',
    { class: 'coming-feature' },
    el('div', {}, el('strong', {}, title), el('span', { class: 'coming-badge' }, COMING_BADGE_TEXT)),
    el('p', {}, text),
  );
}

export type SettingsFieldType = 'text' | 'number';

/** A labelled box bound to a top-level draft field; number boxes take any fraction. */
export function settingsField(
  caption: string,
  field: string,
  value: unknown,
  type: SettingsFieldType = 'text',
): HTMLLabelElement {
  const input = el('input', {
    type,
    'data-field': field,
    step: type === 'number' ? 'any' : undefined,
    inputmode: type === 'number' ? 'decimal' : undefined,
  });
  input.value = fieldText(value);
  const label = el('label', { class: 'stitch-field' }, el('span', {}, caption));
  append(label, input);
  return label;
}

/** What a box shows for a draft value: nothing for a number that is not finite. */
export function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'number' && !Number.isFinite(value)) return '';
  return String(value);
}

/** The number a box holds: NaN for a blank text, else the standard conversion (12abc gives NaN). */
export function parseNumberField(text: string): number {
  return text.trim() === '' ? Number.NaN : Number(text);
}

/**
 * Lets every number box under the root take digits from an Arabic keyboard, typed or pasted. The engine's
 * number box drops Arabic-Indic digits; an insertion that holds any goes in again with 0-9 in their place,
 * at the caret and on the box's undo list, and the box announces it as its own input.
 */
export function acceptArabicDigits(root: HTMLElement): void {
  root.addEventListener('beforeinput', (event) => {
    const box = event.target;
    if (!(box instanceof HTMLInputElement) || box.type !== 'number') return;
    if (event.inputType !== 'insertText' && event.inputType !== 'insertFromPaste') return;
    const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    const plain = westernDigits(text);
    if (plain === text) return;
    event.preventDefault();
    box.ownerDocument.execCommand('insertText', false, plain);
  });
}

const SVG = 'http://www.w3.org/2000/svg';

function playIcon(): SVGSVGElement {
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('width', '17');
  svg.setAttribute('height', '17');
  svg.setAttribute('viewBox', '0 0 17 17');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  const triangle = document.createElementNS(SVG, 'path');
  triangle.setAttribute('d', 'M4 2.5v12l10-6z');
  triangle.setAttribute('fill', 'currentColor');
  svg.appendChild(triangle);
  return svg;
}

/**
 * Turns a preview button into a play icon beside a heading. The icon keeps the button's own action;
 * its click does nothing else (a caption of a collapsible section around it does not fold).
 */
export function previewIconAction(heading: HTMLElement, button: HTMLButtonElement, label: string): void {
  button.replaceChildren(playIcon());
  button.className = 'stitch-control settings-icon-control';
  button.setAttribute('aria-label', label);
  button.title = label;
  button.addEventListener('click', (event) => {
    event.preventDefault();
    event.stopPropagation();
  });
  const hint = el('span', { class: 'settings-icon-hint', role: 'tooltip' }, label);
  if (button.id) hint.id = `${button.id}Hint`;
  const wrapper = el('span', { class: 'settings-icon-action' }, button, hint);
  if (heading.tagName === 'SUMMARY') {
    heading.classList.add('settings-preview-summary');
    heading.appendChild(wrapper);
    return;
  }
  const row = el('div', { class: 'settings-section-heading' });
  heading.replaceWith(row);
  append(row, heading, wrapper);
}
