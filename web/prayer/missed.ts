// The user's marks that a prayer was not prayed ("salvek.missedPrayers"), the tracking start, and the
// make-up set derived from the records, the marks and the tracking start.
import { prayerIds, isPrayerId } from './config/model';
import { addDaysToDateKey, isValidDateKey, parseDateKey } from './dates';
import { isFiniteNumber, isJsonObject, own, setOwn } from './plain';
import { plansForDateKey } from './plans';
import type { AppConfig } from './config/model';
import { MISSED_PRAYERS_KEY, TRACKING_START_KEY } from '../frame/keys';

export interface MissedMark {
  at: number;
}

export type MissedMap = Record<string, MissedMark>;

/** Whether the text is a plan key: a date key of the key's shape, ":", a prayer id. */
export function isPlanKey(key: string): boolean {
  const colon = key.indexOf(':');
  return colon === 10 && parseDateKey(key.slice(0, colon)) !== null && isPrayerId(key.slice(colon + 1));
}

/** The valid marks of a stored value; anything else is dropped. */
export function validateMissedPrayers(stored?: unknown): MissedMap {
  const marks: MissedMap = {};
  if (!isJsonObject(stored)) return marks;
  for (const key of Object.keys(stored)) {
    const mark = stored[key];
    if (!isPlanKey(key) || !isJsonObject(mark)) continue;
    const at = own(mark, 'at');
    if (isFiniteNumber(at)) setOwn(marks, key, { at });
  }
  return marks;
}

/**
 * The prayers to make up: every mark without a record, then every unrecorded prayer that has a plan on
 * its date (`hasPlan`; a prayer whose time does not exist at the place has none), from the tracking
 * start up to (not including) today, dated 00:00 UTC of the following day.
 */
export function deriveMissedPrayers(
  records: Readonly<Record<string, unknown>>,
  marks: Readonly<MissedMap>,
  trackingStart: string,
  today: string,
  hasPlan: (key: string) => boolean,
): MissedMap {
  const set: MissedMap = {};
  const recorded = (key: string) => Object.prototype.hasOwnProperty.call(records, key);
  for (const key of Object.keys(marks)) if (!recorded(key)) setOwn(set, key, { at: marks[key].at });
  if (!isValidDateKey(trackingStart, today)) return set;
  for (let day = trackingStart; day < today; day = addDaysToDateKey(day, 1)) {
    const next = addDaysToDateKey(day, 1);
    const at = Date.parse(`${next}T00:00:00Z`);
    for (const prayer of prayerIds) {
      const key = `${day}:${prayer}`;
      if (!recorded(key) && !Object.prototype.hasOwnProperty.call(set, key) && hasPlan(key)) setOwn(set, key, { at });
    }
  }
  return set;
}

/**
 * Whether a prayer still waits for its record: its adhan has come and neither the records nor the marks
 * (the review strip passes the make-up set) hold its key.
 */
export function isAwaitingRecord(
  plan: { key: string; adhanAt: number },
  now: number,
  records: Readonly<Record<string, unknown>>,
  marks: Readonly<Record<string, unknown>> = {},
): boolean {
  const own = (map: object) => Object.prototype.hasOwnProperty.call(map, plan.key);
  return now >= plan.adhanAt && !own(records) && !own(marks);
}

/** A tracking start the user may choose: any valid date up to today that keeps the start, or today or yesterday. */
export function isAllowedTrackingStart(candidate: unknown, current: string, today: string): boolean {
  if (!isValidDateKey(candidate, today)) return false;
  return candidate === current || (candidate as string) >= addDaysToDateKey(today, -1);
}

/** Whether a plan key has a plan under the configuration (the plans of each date built once). */
export function planExists(config: AppConfig): (key: string) => boolean {
  const byDate = new Map<string, Set<string>>();
  return (key) => {
    const date = key.slice(0, 10);
    let keys = byDate.get(date);
    if (!keys) {
      keys = new Set(plansForDateKey(date, config).map((plan) => plan.key));
      byDate.set(date, keys);
    }
    return keys.has(key);
  };
}

export { MISSED_PRAYERS_KEY, TRACKING_START_KEY };
