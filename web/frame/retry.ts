// The retry rule of the three host calls that must not be lost (the reminder-schedule hand-over, the
// prayer screen's final-focus sync and a countdown widget's request to show or hide itself): after a
// failure try again in 600 ms, after a second failure in 1,200 ms, then give up. Every failed attempt
// overwrites the call's diagnosis key, so the last failure is what remains stored.
import { pageStorage, writeStoredJson } from './storage';
import {
  LAST_RUNTIME_SCHEDULE_ERROR_KEY,
  LAST_FINAL_FOCUS_ERROR_KEY,
  LAST_REMINDER_WINDOW_ERROR_KEY,
  LAST_CHECKPOINT_ERROR_KEY,
} from './keys';

export const RETRY_DELAYS_MS: readonly number[] = Object.freeze([600, 1200]);

/** A failure as text: an Error's message (the host's error text), a string as it is, else its JSON. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  try {
    const json = JSON.stringify(error);
    if (typeof json === 'string') return json;
  } catch {
    // no JSON form: fall through
  }
  return String(error);
}

/** Stores a diagnosis record as JSON; a failed write is ignored (diagnostics only). */
export function storeFailureRecord(
  key: string,
  record: unknown,
  storage: Pick<Storage, 'setItem'> | null = pageStorage(),
): void {
  // a full or refused storage is no reason to stop
  writeStoredJson(key, record, storage);
}

export type RetryOutcome<T> =
  { ok: true; value: T } | { ok: false; error: unknown; cancelled: false } | { ok: false; cancelled: true };

export interface RetryOptions {
  /** Where each failed attempt's record is stored. */
  failureKey: string;
  /** The record stored for a failed attempt (0 for the first); by default {at, detail}. */
  failureRecord?: (error: unknown, attempt: number) => unknown;
  storage?: Pick<Storage, 'setItem'> | null;
  now?: () => number;
  setTimeout?: (run: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

export interface RetryRun<T> {
  /** Settles once: the value, the last failure after the final attempt, or cancelled. Never rejects. */
  readonly outcome: Promise<RetryOutcome<T>>;
  /** Stops the run: no further attempt starts and nothing more is stored. */
  cancel(): void;
}

/** Runs `call` (given the attempt number, 0 to 2) under the retry rule. */
export function retryHostCall<T>(call: (attempt: number) => Promise<T>, options: RetryOptions): RetryRun<T> {
  const now = options.now ?? (() => Date.now());
  const schedule = options.setTimeout ?? ((run, ms) => globalThis.setTimeout(run, ms));
  const unschedule =
    options.clearTimeout ?? ((handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>));
  const record = options.failureRecord ?? ((error: unknown) => ({ at: now(), detail: errorText(error) }));
  const storage = options.storage === undefined ? pageStorage() : options.storage;

  let cancelled = false;
  let timer: unknown = null;
  let settle!: (outcome: RetryOutcome<T>) => void;
  const outcome = new Promise<RetryOutcome<T>>((resolve) => {
    settle = resolve;
  });

  const attempt = async (n: number): Promise<void> => {
    timer = null;
    if (cancelled) return;
    let value: T;
    try {
      value = await call(n);
    } catch (error) {
      if (cancelled) return;
      storeFailureRecord(options.failureKey, record(error, n), storage);
      if (n < RETRY_DELAYS_MS.length) {
        timer = schedule(() => void attempt(n + 1), RETRY_DELAYS_MS[n]);
      } else {
        settle({ ok: false, error, cancelled: false });
      }
      return;
    }
    if (!cancelled) settle({ ok: true, value });
  };

  void attempt(0);

  return {
    outcome,
    cancel() {
      if (cancelled) return;
      cancelled = true;
      if (timer !== null) unschedule(timer);
      timer = null;
      settle({ ok: false, cancelled: true });
    },
  };
}

export {
  LAST_RUNTIME_SCHEDULE_ERROR_KEY,
  LAST_FINAL_FOCUS_ERROR_KEY,
  LAST_REMINDER_WINDOW_ERROR_KEY,
  LAST_CHECKPOINT_ERROR_KEY,
};
