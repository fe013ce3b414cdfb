// Showing and hiding a countdown widget's own window: the widget keeps its window shown exactly while it
// counts, and the preview's widget ends the preview at its adhan. One run of the steps at a time; a new
// run cancels the previous one's pending retry, and a cancelled run does nothing after its next await.
import { errorText, LAST_REMINDER_WINDOW_ERROR_KEY, retryHostCall, storeFailureRecord } from '../../frame/retry';
import type { AppConfig } from '../../prayer/config/model';
import type { KeyValueStorage } from '../../frame/storage';
import {
  markNativeDemoActive,
  PREVIEW_ADHAN_EVENT,
  previewVariant,
  readStrictPreview,
  removeStrictPreview,
  type WidgetVariant,
} from '../preview';
import { activeVariantOf } from './countdown';

export const SET_REMINDER_WIDGET = 'set_reminder_widget';
export const WINDOW_CONTROL_FAILED_TEXT = 'تعذر التحكم في النافذة: ';

/** What the steps need from the render that started them. */
export interface ShowHideInput {
  variant: WidgetVariant;
  /** The preview read at render ({start, adhan}), or null. */
  preview: { start: number; adhan: number } | null;
  hasCountdown: boolean;
}

export interface ShowHideDeps {
  now: () => number;
  storage: KeyValueStorage | null;
  config: () => AppConfig | null;
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>;
  emit: (event: string) => Promise<void>;
  setTimeout?: (run: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

/** One pass of the steps; throws the first failure. */
export async function showHideSteps(input: ShowHideInput, deps: ShowHideDeps, cancelled: () => boolean): Promise<void> {
  const own = input.variant;
  const p = input.preview;
  const q = readStrictPreview(deps.storage);
  const now = deps.now();
  if (
    p &&
    q &&
    q.start === p.start &&
    q.adhan === p.adhan &&
    now >= q.adhan &&
    activeVariantOf(q, deps.config()) === own
  ) {
    // the flag lapses after as long again as the preview lasted, should no prayer-screen preview follow
    markNativeDemoActive(now + Math.max(0, q.adhan - q.start), deps.storage);
    removeStrictPreview(deps.storage);
    await deps.emit(PREVIEW_ADHAN_EVENT);
    if (cancelled()) return;
  }
  const stored = readStrictPreview(deps.storage);
  if (stored) {
    await deps.invoke(SET_REMINDER_WIDGET, {
      variant: own,
      visible: previewVariant(stored) === own && stored.start <= deps.now() && deps.now() < stored.adhan,
    });
  } else if (!p || deps.now() >= p.adhan) {
    await deps.invoke(SET_REMINDER_WIDGET, { variant: own, visible: input.hasCountdown && !p });
  }
}

export interface ShowHideRun {
  cancel(): void;
}

/**
 * Runs the steps under the retry rule (again after 600 ms and 1,200 ms). After the third failure the
 * failure is stored once as the last reminder-window error and handed to `onFailure` as the widget's text.
 */
export function startShowHide(
  input: ShowHideInput,
  deps: ShowHideDeps,
  onFailure: (text: string) => void,
): ShowHideRun {
  let cancelled = false;
  const run = retryHostCall(() => showHideSteps(input, deps, () => cancelled), {
    failureKey: LAST_REMINDER_WINDOW_ERROR_KEY,
    storage: null, // only the last attempt's failure is recorded, below
    setTimeout: deps.setTimeout,
    clearTimeout: deps.clearTimeout,
  });
  void run.outcome.then((outcome) => {
    if (outcome.ok || outcome.cancelled || cancelled) return;
    const detail = errorText(outcome.error);
    storeFailureRecord(
      LAST_REMINDER_WINDOW_ERROR_KEY,
      { at: deps.now(), variant: input.variant, detail },
      deps.storage,
    );
    onFailure(WINDOW_CONTROL_FAILED_TEXT + detail);
  });
  return {
    cancel() {
      cancelled = true;
      run.cancel();
    },
  };
}
