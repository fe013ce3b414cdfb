// The one-way distance to the mosque: a number field in metres or kilometres. A valid entry (empty for
// unknown, else above 0 and at most 100 km) is handed to the root at once; anything else is refused
// with its status line and stores nothing. The unit is the page's own and is not stored.
import { isDistance } from '../root/stored';
import type { RouteAssumptions } from '../frame/props';
import { statisticsTexts as t } from './texts';

/** The field's value in metres: null for an empty field, NaN for one that is not a number. */
export function distanceFromField(text: string, unit: number): number | null {
  if (text.trim() === '') return null;
  return Number(text) * unit;
}

/** A stored distance as the field shows it in the unit: at most 6 decimals, no trailing zeros. */
export function distanceInUnit(meters: number | null, unit: number): string {
  if (meters === null) return '';
  return String(Number((meters / unit).toFixed(6)));
}

export class DistanceField {
  private unit = 1;

  constructor(
    private readonly input: HTMLInputElement | null,
    private readonly select: HTMLSelectElement | null,
    private readonly status: HTMLElement | null,
    private readonly stored: () => RouteAssumptions,
    private readonly change: (value: RouteAssumptions) => void,
  ) {
    input?.addEventListener('input', () => this.onInput());
    select?.addEventListener('change', () => this.onUnit());
  }

  private setStatus(text: string, invalid: boolean): void {
    if (this.status && this.status.textContent !== text) this.status.textContent = text;
    this.input?.setAttribute('aria-invalid', String(invalid));
  }

  private onInput(): void {
    if (!this.input) return;
    // A number field reads "" for text it cannot parse; only an empty box means "unknown".
    const empty = this.input.value === '' && !this.input.validity.badInput;
    const meters = empty ? null : distanceFromField(this.input.value || 'x', this.unit);
    if (meters === null || isDistance(meters)) {
      this.setStatus('', false);
      this.change({ ...this.stored(), distanceMeters: meters });
    } else {
      this.setStatus(t.distanceRefused, true);
    }
  }

  private onUnit(): void {
    if (!this.select || !this.input) return;
    this.unit = Number(this.select.value) === 1000 ? 1000 : 1;
    this.input.value = distanceInUnit(this.stored().distanceMeters, this.unit);
    this.input.placeholder = this.unit === 1000 ? t.placeholderKilometers : t.placeholderMeters;
    this.setStatus('', false);
  }

  /** Shows the stored distance in the current unit, unless the user is typing in the field. */
  show(): void {
    if (!this.input || document.activeElement === this.input) return;
    const text = distanceInUnit(this.stored().distanceMeters, this.unit);
    if (this.input.value !== text) this.input.value = text;
  }
}
