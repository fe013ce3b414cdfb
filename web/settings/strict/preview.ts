// The widget previews started from the settings: a short virtual countdown in the real widget window,
// and the attention test inside a two-minute one. The widget windows count the stored preview down and
// remove it at its end; nothing here touches the plans or the records.
import { invokeCommand } from '../../frame/bridge';
import { emitEvent } from '../../frame/loaders';
import type { KeyValueStorage } from '../../frame/storage';
import type { AppConfig } from '../../prayer/config/model';
import { isFiniteNumber, isJsonObject, own, setOwn, type JsonObject } from '../../prayer/plain';
import { SET_REMINDER_WIDGET } from '../../strict/countdown/visibility';
import { PREVIEW_STARTED_EVENT, STRICT_ATTENTION_TEST_KEY, STRICT_PREVIEW_KEY } from '../../strict/preview';
import { ATTENTION_IN_RUNNING, LONG_PREVIEW, PREVIEW_FAILED, PREVIEW_NAME, SHORT_PREVIEW } from './texts';

/** The event the countdown widgets run their attention test on (they listen for it by this name). */
export const STRICT_ATTENTION_TEST_EVENT = 'strict-attention-test';
export const SHORT_PREVIEW_MS = 35_000;
export const LONG_PREVIEW_MS = 120_000;

export interface PreviewDeps {
  storage: KeyValueStorage | null;
  emit(name: string, payload?: unknown): Promise<void>;
  invoke(name: typeof SET_REMINDER_WIDGET, args: Record<string, unknown>): Promise<unknown>;
  now(): number;
}

export const hostPreviewDeps = (storage: KeyValueStorage | null): PreviewDeps => ({
  storage,
  emit: emitEvent,
  invoke: (name, args) => invokeCommand(name, args),
  now: Date.now,
});

type Draft = Pick<AppConfig, 'strictStyle' | 'strictAttention'>;

/** The widget the draft asks for: its `strictStyle`, else the classic one. */
export function draftVariant(draft: Draft): string {
  return typeof draft.strictStyle === 'string' ? draft.strictStyle : 'classic';
}

function draftAttention(draft: Draft): string {
  return typeof draft.strictAttention === 'string' ? draft.strictAttention : 'gentle';
}

/** The stored preview's record; absent gives null, a text that is not JSON throws. */
function readStoredPreview(storage: KeyValueStorage): unknown {
  const text = storage.getItem(STRICT_PREVIEW_KEY);
  if (text === null) return null;
  return JSON.parse(text) as unknown;
}

function isRunning(record: unknown, now: number): record is JsonObject {
  if (!isJsonObject(record)) return false;
  const adhan = own(record, 'adhan');
  return isFiniteNumber(adhan) && adhan > now;
}

/**
 * Starts a widget preview of `duration` ms (35 s short, otherwise the two-minute one); with `test`, also
 * tests the attention cue, inside the preview already running when there is one. Resolves with the
 * status text; every failure gives the one failure text, and what was written before it stays.
 */
export async function startWidgetPreview(
  draft: Draft,
  duration: number,
  test: boolean,
  deps: PreviewDeps,
): Promise<string> {
  try {
    const { storage } = deps;
    if (!storage) throw new Error('local storage is not available');
    const now = deps.now();
    const stored = readStoredPreview(storage);
    const running = isRunning(stored, now);
    const short = duration === SHORT_PREVIEW_MS;
    if (!(test && running)) {
      storage.setItem(
        STRICT_PREVIEW_KEY,
        JSON.stringify({
          start: now,
          ready: now + (short ? 20_000 : 80_000),
          adhan: now + (short ? SHORT_PREVIEW_MS : LONG_PREVIEW_MS),
          name: PREVIEW_NAME,
          demo: true,
          variant: draftVariant(draft),
          attention: draftAttention(draft),
        }),
      );
      await deps.emit(PREVIEW_STARTED_EVENT);
    }
    if (test) {
      if (running) {
        setOwn(stored, 'variant', draftVariant(draft));
        setOwn(stored, 'attention', draftAttention(draft));
        storage.setItem(STRICT_PREVIEW_KEY, JSON.stringify(stored));
      }
      storage.setItem(STRICT_ATTENTION_TEST_KEY, JSON.stringify(now));
      await deps.emit(STRICT_ATTENTION_TEST_EVENT, { at: now });
    }
    await deps.invoke(SET_REMINDER_WIDGET, { variant: draftVariant(draft), visible: true });
    if (test && running) return ATTENTION_IN_RUNNING;
    return short ? SHORT_PREVIEW : LONG_PREVIEW;
  } catch {
    return PREVIEW_FAILED;
  }
}
