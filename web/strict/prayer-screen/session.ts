// The prayer screen's rules that depend on no window: each prayer's session, its status at an instant,
// the record button's delay, the temporary unlock and its daily allowance, the unlock ledger that the
// prayer screen shares with the ring checkpoint's emergency exits, and the unlock challenge.
//
// Everything lives in the web storage that all windows share; instants are ms since the Unix epoch.
import { westernDigits } from '../../frame/digits';
import { pageStorage, readStoredJson, readStoredText, type KeyValueStorage } from '../../frame/storage';
import { saveKept } from '../../frame/keptSave';
import type { AppConfig, StrictFinalMethod } from '../../prayer/config/model';
import { addDaysToDateKey, dateKeyInZone } from '../../prayer/dates';
import { isFiniteNumber, isJsonObject, own, setOwn } from '../../prayer/plain';
import type { DayPlan } from '../../prayer/plans';
import { CHALLENGE_WORD, EXITS_SPENT_TEXT, GRANT_WRITE_FAILED_TEXT, LEDGER_UNREADABLE_TEXT } from './texts';
import { SESSIONS_KEY, USAGE_KEY, CHECKPOINT_PREVIEW_USAGE_KEY } from '../../frame/keys';

/** The record button opens this long after the screen (re)appears. */
export const RECORD_DELAY_MS = 300_000;
/** Ledger entries older than this are dropped when the ledger is written. */
export const LEDGER_KEEP_MS = 48 * 3_600_000;
const DEFAULT_ZONE = 'Africa/Cairo';
const LEDGER_LOCK = USAGE_KEY;

export interface PrayerScreenSettings {
  enabled: boolean;
  method: StrictFinalMethod;
  minutes: number;
  limit: number;
}

export interface StrictFinalSession {
  key: string;
  end: number;
  shownAt: number;
  pauseUntil: number;
  done: boolean;
  arrivalPending?: boolean;
}

export type SessionMap = Record<string, StrictFinalSession>;

export interface UnlockUsageEntry {
  at: number;
  key: string;
  method?: unknown;
  minutes?: unknown;
}

export type SessionStatus = 'ended' | 'paused' | 'showing';

type SettingsSource = Pick<
  AppConfig,
  'strictMode' | 'strictFinalExperimental' | 'strictFinalMethod' | 'strictFinalMinutes' | 'strictFinalDailyLimit'
>;

export function prayerScreenSettings(config: SettingsSource): PrayerScreenSettings {
  return {
    enabled: config.strictMode === true && config.strictFinalExperimental === true,
    method: config.strictFinalMethod || 'confirm',
    minutes: config.strictFinalMinutes ?? 2,
    limit: config.strictFinalDailyLimit ?? 2,
  };
}

// --- Reading -------------------------------------------------------------------------------------

function readSession(key: string, value: unknown): StrictFinalSession | null {
  if (!isJsonObject(value)) return null;
  const end = own(value, 'end');
  const shownAt = own(value, 'shownAt');
  const pauseUntil = own(value, 'pauseUntil');
  const done = own(value, 'done');
  const arrivalPending = own(value, 'arrivalPending');
  if (own(value, 'key') !== key) return null;
  if (!isFiniteNumber(end) || !isFiniteNumber(shownAt) || !isFiniteNumber(pauseUntil)) return null;
  if (typeof done !== 'boolean') return null;
  if (arrivalPending !== undefined && typeof arrivalPending !== 'boolean') return null;
  const session: StrictFinalSession = { key, end, shownAt, pauseUntil, done };
  if (arrivalPending !== undefined) session.arrivalPending = arrivalPending;
  return session;
}

/** The valid sessions of a stored value of any shape. */
export function validateSessions(value: unknown): SessionMap {
  const sessions: SessionMap = {};
  if (!isJsonObject(value)) return sessions;
  for (const key of Object.keys(value)) {
    const session = readSession(key, value[key]);
    if (session) setOwn(sessions, key, session);
  }
  return sessions;
}

export function readStrictFinalSessions(storage: Pick<Storage, 'getItem'> | null = pageStorage()): SessionMap {
  return validateSessions(readStoredJson(SESSIONS_KEY, {}, storage));
}

function isUsageEntry(value: unknown): value is UnlockUsageEntry {
  return isJsonObject(value) && isFiniteNumber(own(value, 'at')) && typeof own(value, 'key') === 'string';
}

/** The valid entries of a stored ledger of any shape. */
export function validateUsage(value: unknown): UnlockUsageEntry[] {
  return Array.isArray(value) ? value.filter(isUsageEntry) : [];
}

export function readStrictFinalUsage(storage: Pick<Storage, 'getItem'> | null = pageStorage()): UnlockUsageEntry[] {
  return validateUsage(readStoredJson(USAGE_KEY, [], storage));
}

// --- Sessions --------------------------------------------------------------------------------------

export function createStrictFinalSession(
  plan: Pick<DayPlan, 'key' | 'availableAgainAt'>,
  t: number,
): StrictFinalSession {
  return { key: plan.key, end: plan.availableAgainAt, shownAt: t, pauseUntil: 0, done: false };
}

export function sessionStatus(session: StrictFinalSession, t: number): SessionStatus {
  if (session.done || t >= session.end) return 'ended';
  return t < session.pauseUntil ? 'paused' : 'showing';
}

/**
 * When the record button opens: the delay after the screen showed, at the turn of that second, so that
 * its count turns with the screen's other counts (on the plan's whole seconds) and paints no frame of
 * its own between them.
 */
export function recordOpensAt(session: StrictFinalSession): number {
  return Math.ceil((session.shownAt + RECORD_DELAY_MS) / 1000) * 1000;
}

export function isRecordAvailable(session: StrictFinalSession, t: number): boolean {
  return sessionStatus(session, t) === 'showing' && t >= recordOpensAt(session);
}

/**
 * How long the record button still waits at t: never more than the delay, since the screen's clock can
 * read an instant just before the session was made.
 */
export function recordWaitMs(session: StrictFinalSession, t: number): number {
  return Math.min(RECORD_DELAY_MS, Math.max(0, recordOpensAt(session) - t));
}

/** An unlock of `minutes` from t, never past the session's end; the record delay restarts at its end. */
export function startTemporaryUnlock(session: StrictFinalSession, t: number, minutes: number): StrictFinalSession {
  const until = Math.min(session.end, t + minutes * 60_000);
  return { ...session, pauseUntil: until, shownAt: until };
}

/** The return from an unlock at `at`: the screen shows again and the record delay restarts. */
export function endTemporaryUnlock(session: StrictFinalSession, at: number): StrictFinalSession {
  return { ...session, pauseUntil: 0, shownAt: at };
}

/** The arrival question answered "not yet": the screen shows from `at` as if it had just appeared. */
export function answerArrivalNotYet(session: StrictFinalSession, at: number): StrictFinalSession {
  return { ...session, arrivalPending: false, shownAt: at };
}

/**
 * The stored form of the sessions: sessions of plans dated before yesterday (in the zone) are left
 * out, so storage never fills with them; yesterday's stay for an isha that runs past midnight.
 */
export function sessionsToStore(sessions: SessionMap, now: number, zone: string): SessionMap {
  const yesterday = addDaysToDateKey(dateKeyInZone(now, zone), -1);
  const kept: SessionMap = {};
  for (const key of Object.keys(sessions)) if (key.slice(0, 10) >= yesterday) setOwn(kept, key, sessions[key]);
  return kept;
}

/** Writes the whole map (old sessions dropped); false when storage refused it. */
export function writeStrictFinalSessions(
  sessions: SessionMap,
  now: number,
  zone: string,
  storage: Pick<Storage, 'setItem'> | null = pageStorage(),
): boolean {
  if (!storage) return false;
  try {
    storage.setItem(SESSIONS_KEY, JSON.stringify(sessionsToStore(sessions, now, zone)));
    return true;
  } catch {
    return false;
  }
}

// --- Daily allowance -------------------------------------------------------------------------------

/** How many entries fall on the date of `now` in the zone. */
export function unlocksUsedToday(usage: readonly UnlockUsageEntry[], now: number, zone: string): number {
  const today = dateKeyInZone(now, zone);
  return usage.filter((entry) => dateKeyInZone(entry.at, zone) === today).length;
}

export function remainingUnlocks(usage: readonly UnlockUsageEntry[], now: number, zone: string, limit: number): number {
  return Math.max(0, limit - unlocksUsedToday(usage, now, zone));
}

/** The ledger as written: entries older than 48 hours before `now` are dropped. */
export function usageToStore(usage: readonly UnlockUsageEntry[], now: number): UnlockUsageEntry[] {
  return usage.filter((entry) => entry.at >= now - LEDGER_KEEP_MS);
}

/**
 * Runs `body` while holding the ledger's web lock, so that two windows reading and writing the ledger
 * never lose each other's entries. Where the page has no web locks the body runs at once.
 */
export async function withLedgerLock<T>(body: () => T | Promise<T>): Promise<T> {
  const locks = typeof navigator === 'undefined' ? undefined : navigator.locks;
  if (!locks || typeof locks.request !== 'function') return body();
  return locks.request(LEDGER_LOCK, async () => body()) as Promise<T>;
}

/** Puts a key back to its earlier text (or removes it when it had none); failures are ignored. */
function restoreText(storage: KeyValueStorage, key: string, text: string | null): void {
  try {
    if (text === null) storage.removeItem(key);
    else storage.setItem(key, text);
  } catch {
    // nothing more can be done
  }
}

export interface GrantInput {
  session: StrictFinalSession | null;
  plan: Pick<DayPlan, 'key'> | null;
  /** The host's current (virtual) instant. */
  now: number;
  settings: PrayerScreenSettings;
  zone: string;
  /** The host's stored sessions (outside a preview). */
  sessions: SessionMap;
  /** The host's copy of the ledger; in a preview, the preview's own list. */
  usage: readonly UnlockUsageEntry[];
  preview: boolean;
  /** The host shows a storage or sync error. */
  blocked: boolean;
  storage?: KeyValueStorage | null;
}

export type GrantOutcome =
  | { kind: 'refused' }
  | { kind: 'spent'; usage: UnlockUsageEntry[] }
  | { kind: 'failed'; message: string }
  | { kind: 'granted'; session: StrictFinalSession; usage: UnlockUsageEntry[]; sessions: SessionMap };

/**
 * A temporary unlock for the host's current session. Outside a preview the ledger is read afresh (an
 * exit the checkpoint charged since counts), and the ledger and the sessions are written in that order
 * under the ledger's lock; when the sessions cannot be written, or the host cannot keep the two, the
 * ledger gets its previous text back, so an unlock that did not happen never costs the day's allowance.
 */
export async function grantTemporaryUnlock(input: GrantInput): Promise<GrantOutcome> {
  const { session, plan, now, settings, zone } = input;
  if (!session || !plan || input.blocked) return { kind: 'refused' };
  if (sessionStatus(session, now) !== 'showing') return { kind: 'refused' };
  if (remainingUnlocks(input.usage, now, zone, settings.limit) <= 0) return { kind: 'refused' };
  const next = startTemporaryUnlock(session, now, settings.minutes);
  const entry: UnlockUsageEntry = { at: now, key: plan.key, method: settings.method, minutes: settings.minutes };

  if (input.preview) {
    if (unlocksUsedToday(input.usage, now, zone) >= settings.limit) return { kind: 'spent', usage: [...input.usage] };
    return { kind: 'granted', session: next, usage: [...input.usage, entry], sessions: input.sessions };
  }

  const storage = input.storage === undefined ? pageStorage() : input.storage;
  return withLedgerLock(async (): Promise<GrantOutcome> => {
    const fresh = readStrictFinalUsage(storage);
    if (unlocksUsedToday(fresh, now, zone) >= settings.limit) return { kind: 'spent', usage: fresh };
    if (!storage) return { kind: 'failed', message: GRANT_WRITE_FAILED_TEXT };
    const usage = usageToStore([...fresh, entry], now);
    const sessions: SessionMap = { ...input.sessions };
    setOwn(sessions, plan.key, next);
    // The screen lets go only once the host has kept both: an unlock the day's ledger might lose after a
    // crash is not granted, and both keys get their previous texts back.
    const kept = await saveKept(storage, [USAGE_KEY, SESSIONS_KEY], () => {
      const previousLedger = readStoredText(storage, USAGE_KEY);
      try {
        storage.setItem(USAGE_KEY, JSON.stringify(usage));
      } catch {
        return false;
      }
      if (writeStrictFinalSessions(sessions, now, zone, storage)) return true;
      restoreText(storage, USAGE_KEY, previousLedger);
      return false;
    });
    if (!kept) return { kind: 'failed', message: GRANT_WRITE_FAILED_TEXT };
    return { kind: 'granted', session: next, usage, sessions };
  });
}

/**
 * Charges a ring-checkpoint emergency exit of the countdown that started at `start` to the daily
 * allowance (a widget preview's to its own ledger). Charging the same countdown again is free.
 * Rejects with a message when the ledger cannot be read, the allowance is spent, or the write fails or
 * is not kept by the host.
 */
export function chargeCheckpointUnlock(
  start: number,
  at: number,
  config: Pick<AppConfig, 'timeZone' | 'strictFinalDailyLimit'> | null,
  preview: boolean,
  storage: KeyValueStorage | null = pageStorage(),
): Promise<void> {
  const ledgerKey = preview ? CHECKPOINT_PREVIEW_USAGE_KEY : USAGE_KEY;
  const entryKey = `checkpoint:${start}`;
  return withLedgerLock(async () => {
    if (!storage) throw new Error(LEDGER_UNREADABLE_TEXT);
    const text = storage.getItem(ledgerKey) ?? '[]';
    const parsed: unknown = JSON.parse(text);
    if (!Array.isArray(parsed)) throw new Error(LEDGER_UNREADABLE_TEXT);
    let kept = parsed.filter(isUsageEntry);
    if (preview) kept = kept.filter((entry) => entry.key === entryKey);
    if (kept.some((entry) => entry.key === entryKey)) return;
    const zone = config?.timeZone || DEFAULT_ZONE;
    let allowance = config?.strictFinalDailyLimit ?? 2;
    if (preview) allowance = Math.max(1, allowance);
    if (unlocksUsedToday(kept, at, zone) >= allowance) throw new Error(EXITS_SPENT_TEXT);
    const entry: UnlockUsageEntry = { at, key: entryKey, method: 'confirm', minutes: 0 };
    const charge = JSON.stringify(usageToStore([...kept, entry], at));
    // An exit is charged once the host has kept the entry; otherwise the ledger gets its previous text back.
    const charged = await saveKept(storage, [ledgerKey], () => {
      storage.setItem(ledgerKey, charge);
      return true;
    });
    if (!charged) throw new Error('the exit could not be kept');
  });
}

// --- Challenge -------------------------------------------------------------------------------------

/** Five decimal digits from the secure random source, leading zeros kept. */
export function makeChallengeDigits(
  random: (values: Uint32Array) => Uint32Array = (v) => crypto.getRandomValues(v),
): string {
  return Array.from(random(new Uint32Array(5)), (value) => String(value % 10)).join('');
}

/** Trims both ends and reads Arabic-Indic and Extended Arabic-Indic digits as ASCII digits. */
export function normalizeChallengeInput(text: string): string {
  return westernDigits(text.trim());
}

const FIVE_DIGITS = /^[0-9]{5}$/;

/** Whether the typed text passes the method's challenge; a digits challenge needs five shown digits. */
export function challengePassed(method: string, typed: string, shown: string): boolean {
  if (method === 'confirm') return true;
  const normalized = normalizeChallengeInput(typed);
  if (method === 'word') return normalized === CHALLENGE_WORD;
  return FIVE_DIGITS.test(shown) && normalized === shown;
}

export { SESSIONS_KEY, USAGE_KEY, CHECKPOINT_PREVIEW_USAGE_KEY };
