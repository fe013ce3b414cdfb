// The widget previews and the flags around them, as the widget windows read and write them in shared
// storage: the stored preview ("salvek.strictPreview"), the demo flag that keeps real plans away while a
// preview runs ("salvek.nativeDemoActive") and the instant of the last attention test.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../frame/storage';
import { isFiniteNumber, isJsonObject, own } from '../prayer/plain';
import { STRICT_PREVIEW_KEY, NATIVE_DEMO_ACTIVE_KEY, STRICT_ATTENTION_TEST_KEY } from '../frame/keys';

export const PREVIEW_STARTED_EVENT = 'strict-preview-started';
export const PREVIEW_CANCELLED_EVENT = 'strict-preview-cancelled';
export const PREVIEW_ADHAN_EVENT = 'strict-preview-adhan';

export type WidgetVariant = 'classic' | 'ring';

/** The span a countdown counts: the work phase from `start` to `ready`, preparation up to `adhan`. */
export interface CountdownSource {
  start: number;
  ready: number;
  adhan: number;
  name: string;
  /** True for previews; absent for plans. */
  demo?: boolean;
}

export interface StrictPreview extends CountdownSource {
  demo: true;
  variant?: WidgetVariant | string;
  attention?: string;
}

/**
 * The stored preview, or null. A value that cannot serve as a countdown (no finite `start`, `ready` and
 * `adhan`) reads as absent, like unreadable JSON.
 */
export function readStrictPreview(storage: KeyValueStorage | null = pageStorage()): StrictPreview | null {
  const value = readStoredJsonOrNull(STRICT_PREVIEW_KEY, storage);
  if (!isJsonObject(value)) return null;
  const start = own(value, 'start');
  const ready = own(value, 'ready');
  const adhan = own(value, 'adhan');
  if (!isFiniteNumber(start) || !isFiniteNumber(ready) || !isFiniteNumber(adhan)) return null;
  const name = own(value, 'name');
  const preview: StrictPreview = { start, ready, adhan, name: typeof name === 'string' ? name : '', demo: true };
  const variant = own(value, 'variant');
  if (typeof variant === 'string') preview.variant = variant;
  const attention = own(value, 'attention');
  if (typeof attention === 'string') preview.attention = attention;
  return preview;
}

/** The widget that counts a preview: its `variant` when it names one, else the classic widget. */
export function previewVariant(preview: Pick<StrictPreview, 'variant'>): string {
  return typeof preview.variant === 'string' ? preview.variant : 'classic';
}

export function removeStrictPreview(storage: KeyValueStorage | null = pageStorage()): void {
  storage?.removeItem(STRICT_PREVIEW_KEY);
}

/**
 * Whether the demo flag holds at `now`. The main window writes JSON true while its prayer-screen preview
 * runs and removes it after; a widget whose preview reached the adhan writes {active, until}, which lapses
 * by itself, so a prayer-screen preview that never starts cannot keep real countdowns away for longer
 * than the widget preview lasted.
 */
export function isNativeDemoActive(now: number, storage: KeyValueStorage | null = pageStorage()): boolean {
  const value = readStoredJsonOrNull(NATIVE_DEMO_ACTIVE_KEY, storage);
  return value === true || now < nativeDemoUntil(storage, value);
}

/** When a widget's demo flag lapses; -Infinity without one (JSON true lapses only when removed). */
export function nativeDemoUntil(
  storage: KeyValueStorage | null = pageStorage(),
  value: unknown = readStoredJsonOrNull(NATIVE_DEMO_ACTIVE_KEY, storage),
): number {
  if (!isJsonObject(value) || own(value, 'active') !== true) return -Infinity;
  const until = own(value, 'until');
  return isFiniteNumber(until) ? until : -Infinity;
}

/** Sets the demo flag from a widget: it holds until `until`. Throws when storage refuses it. */
export function markNativeDemoActive(until: number, storage: KeyValueStorage | null = pageStorage()): void {
  if (!storage) throw new Error('local storage is not available');
  storage.setItem(NATIVE_DEMO_ACTIVE_KEY, JSON.stringify({ active: true, until }));
}

/** The stored instant of the last attention test; 0 when absent or not a number. */
export function readAttentionTestAt(storage: KeyValueStorage | null = pageStorage()): number {
  const value = readStoredJsonOrNull(STRICT_ATTENTION_TEST_KEY, storage);
  return isFiniteNumber(value) ? value : 0;
}

export { STRICT_PREVIEW_KEY, NATIVE_DEMO_ACTIVE_KEY, STRICT_ATTENTION_TEST_KEY };
