// Number controls: every number box of the page that is bound to a field, once, when the refresh first
// meets it, gets its caption as accessible name, its step and bounds and a control group; the mosque
// durations also get a slider and the wind-down box its preset minutes.
import { el, setAttr } from '../../frame/ui/elements';
import { BY_DRAGGING, CUSTOM_PRESET, MINUTE_UNIT, presetCaption } from './texts';

const SLIDER_PROPERTIES = ['prepare', 'travel', 'returnMinutes', 'congregation'];
export const LEAD_PRESETS: readonly number[] = Object.freeze([10, 15, 20]);

/** The bound number boxes of the page: top-level fields and mosque boxes. */
export const numberBoxes = 'input[type="number"][data-field], input[type="number"][data-mosque][data-property]';

interface Enhanced {
  slider?: HTMLInputElement;
  presets?: { button: HTMLButtonElement; figure: number | null }[];
}

const enhanced = new WeakMap<HTMLInputElement, Enhanced>();

function captionOf(box: HTMLInputElement): string {
  const label = box.closest('label');
  const caption = label?.querySelector(':scope > span');
  return (caption?.textContent ?? box.getAttribute('aria-label') ?? '').trim();
}

/** Sets the box's text as if the user typed it, so every listener of the page sees the input. */
export function typeInto(box: HTMLInputElement, text: string): void {
  box.value = text;
  box.dispatchEvent(new Event('input', { bubbles: true }));
}

function bounds(box: HTMLInputElement): [number, number, string] {
  const field = box.getAttribute('data-field');
  if (field === 'latitude') return [-89, 89, 'any'];
  if (field === 'longitude') return [-180, 180, 'any'];
  if (box.getAttribute('data-property') === 'iqamah') return [0, 90, '1'];
  return [0, 120, '1'];
}

/** Wraps and equips one box; a box met before is left alone. */
export function enhanceNumberField(box: HTMLInputElement): void {
  if (enhanced.has(box)) return;
  const state: Enhanced = {};
  enhanced.set(box, state);
  const caption = captionOf(box);
  if (caption !== '' && !box.hasAttribute('aria-label')) box.setAttribute('aria-label', caption);
  const [low, high, step] = bounds(box);
  box.min = String(low);
  box.max = String(high);
  box.step = step;
  const coordinate = step === 'any';
  const group = el('div', {
    class: coordinate ? 'settings-number-control settings-coordinate-control' : 'settings-number-control',
  });
  box.replaceWith(group);

  const property = box.getAttribute('data-property');
  if (property !== null && SLIDER_PROPERTIES.includes(property)) {
    const slider = el('input', {
      type: 'range',
      min: 0,
      max: 120,
      step: 1,
      'aria-label': caption + BY_DRAGGING,
    });
    slider.addEventListener('input', () => typeInto(box, slider.value));
    group.appendChild(slider);
    state.slider = slider;
  }
  if (box.getAttribute('data-field') === 'lead') {
    const presets = el('div', { class: 'settings-presets' });
    state.presets = [];
    for (const figure of [...LEAD_PRESETS, null]) {
      const button = el(
        'button',
        { type: 'button', class: 'stitch-control', 'aria-pressed': 'false' },
        figure === null ? CUSTOM_PRESET : presetCaption(figure),
      );
      button.addEventListener('click', () => {
        if (figure === null) box.focus();
        else typeInto(box, String(figure));
      });
      presets.appendChild(button);
      state.presets.push({ button, figure });
    }
    group.appendChild(presets);
  }
  group.appendChild(box);
  if (state.presets) group.appendChild(el('span', { class: 'settings-minute-unit' }, MINUTE_UNIT));
}

/** Shows the value on a box's slider and presets. */
export function refreshNumberField(box: HTMLInputElement, value: unknown): void {
  const state = enhanced.get(box);
  if (!state) return;
  const finite = typeof value === 'number' && Number.isFinite(value);
  if (state.slider) {
    const text = String(finite ? value : 0);
    if (state.slider.value !== text) state.slider.value = text;
  }
  if (state.presets) {
    const matched = finite && LEAD_PRESETS.includes(value);
    for (const { button, figure } of state.presets) {
      setAttr(button, 'aria-pressed', String(figure === null ? !matched : finite && figure === value));
    }
  }
}

/** Equips every bound number box of the page not met yet. */
export function enhanceNumberFields(root: ParentNode): void {
  for (const box of root.querySelectorAll<HTMLInputElement>(numberBoxes)) enhanceNumberField(box);
}
