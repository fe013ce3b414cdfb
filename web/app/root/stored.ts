// The main window's stored state: every key read once at start and validated, and the one write
// sequence that stores them back. Any key may hold anything: a value that cannot be read is replaced
// by its fallback, and its stored text is kept apart under a backup key before the first write
// overwrites it, so nothing the user had is lost unseen.
import { configWrites, loadStartupConfig } from '../../prayer/config/storage';
import { isPrayerId, type AppConfig } from '../../prayer/config/model';
import { dateKeyInZone, isValidDateKey } from '../../prayer/dates';
import { MISSED_PRAYERS_KEY, TRACKING_START_KEY, validateMissedPrayers, type MissedMap } from '../../prayer/missed';
import { RESPONSES_STORAGE_KEY, type ResponsesMap } from '../../prayer/phases';
import { isFiniteNumber, isJsonObject, own, parseJson } from '../../prayer/plain';
import { prayerRecordWrites, readPrayerRecords, type PrayerRecordMap } from '../../prayer/records';
import { guardedWrites, writeStoredTexts, type StoredWrite } from '../../prayer/stored';
import { readStoredText, type KeyValueStorage } from '../../frame/storage';
import {
  LOGS_KEY,
  ROUTE_DISTANCE_KEY,
  MUTED_KEY,
  NATIVE_DEMO_ACTIVE_KEY,
  UNREADABLE_RESPONSES_KEY,
  UNREADABLE_LOGS_KEY,
  UNREADABLE_MISSED_KEY,
  UNREADABLE_TRACKING_START_KEY,
  UNREADABLE_ROUTE_KEY,
} from '../../frame/keys';
import type { ResponseLogEntry, RouteAssumptions } from '../frame/props';

/** How many answer-log entries are stored, newest first. */
export const MAX_LOG_ENTRIES = 500;

// Backup keys of stored texts that could not be read, one per key.

/** Shown once at start when some stored data could not be read; it is kept apart, not deleted. */
export const UNREADABLE_DATA_TEXT = 'تعذر قراءة بعض بياناتك المحفوظة، فاحتفظنا بها جانبًا ولم نحذفها.';

export interface RootStoredState {
  config: AppConfig;
  responses: ResponsesMap;
  logs: ResponseLogEntry[];
  records: PrayerRecordMap;
  missedMarks: MissedMap;
  trackingStart: string;
  routeAssumptions: RouteAssumptions;
  muted: boolean;
}

/** The parsed stored value; undefined when the key is absent, empty or not JSON. */
function storedValue(storage: KeyValueStorage | null, key: string): unknown {
  const text = readStoredText(storage, key);
  if (text === null || text === '') return undefined;
  return parseJson(text);
}

// What each reader accepts. A stored text "loses data" when a write of the validated value would drop
// something it held; such a text is kept apart first.
const isAnswersMap = (value: unknown): value is ResponsesMap => isJsonObject(value);

function isLogEntry(value: unknown): value is ResponseLogEntry {
  return isJsonObject(value) && isFiniteNumber(own(value, 'at')) && isPrayerId(own(value, 'prayer'));
}

function readLogs(value: unknown): ResponseLogEntry[] {
  return Array.isArray(value) ? (value.filter(isLogEntry) as ResponseLogEntry[]) : [];
}

export function isDistance(value: unknown): value is number {
  return isFiniteNumber(value) && value > 0 && value <= 100_000;
}

function readRoute(value: unknown): RouteAssumptions | null {
  if (!isJsonObject(value)) return null;
  const distance = own(value, 'distanceMeters');
  if (isDistance(distance)) return { ...value, distanceMeters: distance };
  return null;
}

/** Whether a stored text, when present, would be replaced by something that drops part of it. */
const textLoses = (read: (value: unknown) => boolean) => (text: string) =>
  text !== '' && text !== 'null' && !read(parseJson(text));

const responsesLose = textLoses(isAnswersMap);
const logsLose = textLoses((v) => Array.isArray(v) && v.every(isLogEntry));
const missedLose = textLoses((v) => {
  if (!isJsonObject(v)) return false;
  return Object.keys(validateMissedPrayers(v)).length === Object.keys(v).length;
});
const routeLose = textLoses((v) => readRoute(v) !== null || (isJsonObject(v) && own(v, 'distanceMeters') === null));
// A tracking start that is a real date but out of range is replaced, not kept: only a text that names
// no date at all is kept apart.
const startLoses = textLoses((v) => isValidDateKey(v, '9999-12-31'));

export interface StartupRead {
  state: RootStoredState;
  /** What to tell the user once, joined; "" when everything could be read. */
  notice: string;
}

/** Reads every key of the root at start; `now` gives today's date in the stored zone. */
export function readRootState(storage: KeyValueStorage | null, now: number): StartupRead {
  const notices: string[] = [];
  const { config, notice: configNotice } = loadStartupConfig(storage);
  if (configNotice) notices.push(configNotice);
  const { records, notice: recordsNotice } = readPrayerRecords(storage);
  if (recordsNotice) notices.push(recordsNotice);

  let unreadable = false;
  const check = (key: string, loses: (text: string) => boolean) => {
    const text = readStoredText(storage, key);
    if (text !== null && loses(text)) unreadable = true;
  };
  check(RESPONSES_STORAGE_KEY, responsesLose);
  check(LOGS_KEY, logsLose);
  check(MISSED_PRAYERS_KEY, missedLose);
  check(ROUTE_DISTANCE_KEY, routeLose);
  check(TRACKING_START_KEY, startLoses);

  const today = dateKeyInZone(now, config.timeZone);
  const storedStart = storedValue(storage, TRACKING_START_KEY);
  let trackingStart: string;
  if (isValidDateKey(storedStart, today)) {
    trackingStart = storedStart as string;
  } else {
    trackingStart = Object.values(records).reduce((min, r) => (r.dateKey < min ? r.dateKey : min), today);
  }
  if (unreadable) notices.push(UNREADABLE_DATA_TEXT);

  const responses = storedValue(storage, RESPONSES_STORAGE_KEY);
  const state: RootStoredState = {
    config,
    responses: isAnswersMap(responses) ? responses : {},
    logs: readLogs(storedValue(storage, LOGS_KEY)),
    records,
    missedMarks: validateMissedPrayers(storedValue(storage, MISSED_PRAYERS_KEY)),
    trackingStart,
    routeAssumptions: readRoute(storedValue(storage, ROUTE_DISTANCE_KEY)) ?? { distanceMeters: null },
    muted: storedValue(storage, MUTED_KEY) === true,
  };
  return { state, notice: notices.join(' ') };
}

export type WrittenState = Omit<RootStoredState, 'muted'>;

/** The state's fields in their write order. */
export const WRITE_ORDER = [
  'config',
  'responses',
  'logs',
  'records',
  'missedMarks',
  'trackingStart',
  'routeAssumptions',
] as const satisfies readonly (keyof WrittenState)[];

/**
 * The seven keys in their write order, each as one group (a kept-apart text goes with its key); with
 * `only`, the groups of those fields alone, in the same order (a save need not write ten years of
 * records again because a preference changed).
 */
export function rootStateWrites(
  storage: KeyValueStorage | null,
  state: WrittenState,
  only?: ReadonlySet<keyof WrittenState>,
): StoredWrite[][] {
  const guarded = (key: string, value: unknown, backup: string, loses: (text: string) => boolean) =>
    guardedWrites(storage, key, JSON.stringify(value), backup, loses);
  const writes: Record<keyof WrittenState, () => StoredWrite[]> = {
    config: () => configWrites(storage, state.config),
    responses: () => guarded(RESPONSES_STORAGE_KEY, state.responses, UNREADABLE_RESPONSES_KEY, responsesLose),
    logs: () => guarded(LOGS_KEY, state.logs.slice(0, MAX_LOG_ENTRIES), UNREADABLE_LOGS_KEY, logsLose),
    records: () => prayerRecordWrites(storage, state.records),
    missedMarks: () => guarded(MISSED_PRAYERS_KEY, state.missedMarks, UNREADABLE_MISSED_KEY, missedLose),
    trackingStart: () => guarded(TRACKING_START_KEY, state.trackingStart, UNREADABLE_TRACKING_START_KEY, startLoses),
    routeAssumptions: () => guarded(ROUTE_DISTANCE_KEY, state.routeAssumptions, UNREADABLE_ROUTE_KEY, routeLose),
  };
  return WRITE_ORDER.filter((field) => !only || only.has(field)).map((field) => writes[field]());
}

/**
 * The write sequence: the keys in order (with `only`, those fields' keys); the first key whose write fails
 * ends it (that key keeps its previous text, the keys before it stay written). True when every key was
 * written.
 */
export function writeRootState(
  storage: KeyValueStorage | null,
  state: WrittenState,
  only?: ReadonlySet<keyof WrittenState>,
): boolean {
  for (const group of rootStateWrites(storage, state, only)) if (!writeStoredTexts(storage, group)) return false;
  return true;
}

/** Stores the mute flag; a failure is ignored. */
export function writeMuted(storage: KeyValueStorage | null, muted: boolean): void {
  try {
    storage?.setItem(MUTED_KEY, JSON.stringify(muted));
  } catch {
    // the flag is a convenience; the next change tries again
  }
}

/** Sets the prayer-screen preview flag ("true") or removes it; false when storage refused. */
export function writePreviewFlag(storage: KeyValueStorage | null, active: boolean): boolean {
  try {
    if (!storage) return false;
    if (active) storage.setItem(NATIVE_DEMO_ACTIVE_KEY, 'true');
    else storage.removeItem(NATIVE_DEMO_ACTIVE_KEY);
    return true;
  } catch {
    return false;
  }
}

export {
  LOGS_KEY,
  ROUTE_DISTANCE_KEY,
  MUTED_KEY,
  NATIVE_DEMO_ACTIVE_KEY,
  UNREADABLE_RESPONSES_KEY,
  UNREADABLE_LOGS_KEY,
  UNREADABLE_MISSED_KEY,
  UNREADABLE_TRACKING_START_KEY,
  UNREADABLE_ROUTE_KEY,
};
