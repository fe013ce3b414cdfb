// Prayer records: the user's own confirmation that a planned prayer was performed, stored as
// one map from plan key to record under "salvek.prayers".
//
// Reading leaves out records it cannot accept. Such records are not erased by the next write:
// the stored text that held them is set aside first (see stored.ts).

import { isPrayerId, type PrayerId } from './config/model';
import { pageStorage, readStoredText, type KeyValueStorage } from '../frame/storage';
import { cloneJson, isFiniteNumber, isJsonObject, own, parseJson, present, setOwn } from './plain';
import { guardedWrites, UNREADABLE_PRAYERS_BACKUP_KEY, type StoredWrite } from './stored';
import type { RecordPlace } from './kinds';
import { UNREADABLE_RECORDS_TEXT } from './notices';
import { PRAYER_RECORDS_KEY } from '../frame/keys';

export type { RecordPlace };
export type RecordTiming = 'on-time' | 'makeup';

export interface RecordRoute {
  reservedMinutes: number;
  walkingMinutes: number;
}

export interface PrayerRecord {
  key: string;
  dateKey: string;
  prayer: PrayerId;
  place: RecordPlace;
  recordedAt: number;
  timing?: RecordTiming;
  adhkar?: boolean;
  sunnah?: boolean;
  firstRow?: boolean;
  caughtTakbir?: boolean;
  route?: RecordRoute;
}

export type PrayerRecordMap = Record<string, PrayerRecord>;

/**
 * What a record is made from: the parts of a day plan that it reads. Any `DayPlan` fits.
 * `mosque` is the plan's resolved mosque.
 */
export interface RecordablePlan {
  key: string;
  dateKey: string;
  prayer: PrayerId;
  windDownAt: number;
  availableAgainAt: number;
  mosque: { travel: number; returnMinutes: number };
}

export interface RecordDetails {
  firstRow?: boolean | null;
  caughtTakbir?: boolean | null;
  adhkar?: boolean | null;
  sunnah?: boolean | null;
  timing?: RecordTiming | string | null;
}

export function isRecordPlace(value: unknown): value is RecordPlace {
  return value === 'mosque' || value === 'home' || value === 'other';
}

const DATE_KEY_FORM = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;

function isRoute(value: unknown): value is RecordRoute {
  if (!isJsonObject(value)) return false;
  const reserved = own(value, 'reservedMinutes');
  const walking = own(value, 'walkingMinutes');
  return (
    isFiniteNumber(reserved) &&
    reserved >= 0 &&
    reserved <= 1440 &&
    isFiniteNumber(walking) &&
    walking >= 0 &&
    walking <= 240
  );
}

/** The record rebuilt from a stored member, or undefined when the member is not acceptable. */
function readRecord(name: string, value: unknown): PrayerRecord | undefined {
  if (!isJsonObject(value)) return undefined;
  const key = own(value, 'key');
  const dateKey = own(value, 'dateKey');
  const prayer = own(value, 'prayer');
  const place = own(value, 'place');
  const recordedAt = own(value, 'recordedAt');
  if (key !== name || typeof dateKey !== 'string' || !DATE_KEY_FORM.test(dateKey)) return undefined;
  if (!isPrayerId(prayer) || name !== `${dateKey}:${prayer}`) return undefined;
  if (!isRecordPlace(place) || !isFiniteNumber(recordedAt)) return undefined;
  const record: PrayerRecord = { key: name, dateKey, prayer, place, recordedAt };
  const timing = own(value, 'timing');
  if (timing === 'on-time' || timing === 'makeup') record.timing = timing;
  for (const flag of ['adhkar', 'sunnah', 'firstRow', 'caughtTakbir'] as const) {
    const stored = own(value, flag);
    if (typeof stored === 'boolean') record[flag] = stored;
  }
  const route = own(value, 'route');
  if (isRoute(route)) record.route = cloneJson(route);
  return record;
}

/** The stored map filtered to the records that can be read, in stored order. Changes nothing. */
export function validatePrayerRecords(stored?: unknown): PrayerRecordMap {
  const records: PrayerRecordMap = {};
  if (!isJsonObject(stored)) return records;
  for (const name of Object.keys(stored)) {
    const record = readRecord(name, stored[name]);
    if (record) setOwn(records, name, record);
  }
  return records;
}

/** Whether storing over this text would lose something the reader left out. */
export function recordsTextLosesData(text: string): boolean {
  if (text === '') return false;
  const parsed = parseJson(text);
  if (parsed === null) return false;
  if (Array.isArray(parsed)) return parsed.length > 0;
  if (!isJsonObject(parsed)) return true;
  return Object.keys(parsed).some((name) => readRecord(name, parsed[name]) === undefined);
}

export interface StoredRecords {
  records: PrayerRecordMap;
  notice: string | null;
}

/** The main window's read at its start. */
export function readPrayerRecords(storage: KeyValueStorage | null = pageStorage()): StoredRecords {
  const text = readStoredText(storage, PRAYER_RECORDS_KEY);
  const parsed = text === null || text === '' ? undefined : parseJson(text);
  return {
    records: validatePrayerRecords(parsed),
    notice: text !== null && recordsTextLosesData(text) ? UNREADABLE_RECORDS_TEXT : null,
  };
}

/** The writes that store the map; stored records that could not be read are set aside first. */
export function prayerRecordWrites(storage: KeyValueStorage | null, records: PrayerRecordMap): StoredWrite[] {
  return guardedWrites(
    storage,
    PRAYER_RECORDS_KEY,
    JSON.stringify(records),
    UNREADABLE_PRAYERS_BACKUP_KEY,
    recordsTextLosesData,
  );
}

function chosenFlag(details: RecordDetails | undefined, existing: PrayerRecord | undefined, flag: 'adhkar' | 'sunnah') {
  const given = details && present(details, flag) && details[flag] !== null ? details[flag] : existing?.[flag];
  return typeof given === 'boolean' ? given : undefined;
}

/** A new or edited record for the plan. Stores nothing and changes none of its arguments. */
export function createPrayerRecord(
  plan: RecordablePlan,
  place: RecordPlace,
  now: number,
  existing?: PrayerRecord,
  details?: RecordDetails,
): PrayerRecord {
  const record: PrayerRecord = {
    key: plan.key,
    dateKey: plan.dateKey,
    prayer: plan.prayer,
    place,
    recordedAt: existing ? existing.recordedAt : now,
  };
  if (place === 'mosque') {
    // Mosque-only details come from this dialog alone, never from the earlier record.
    if (typeof details?.firstRow === 'boolean') record.firstRow = details.firstRow;
    if (typeof details?.caughtTakbir === 'boolean') record.caughtTakbir = details.caughtTakbir;
  }
  const adhkar = chosenFlag(details, existing, 'adhkar');
  if (adhkar !== undefined) record.adhkar = adhkar;
  const sunnah = chosenFlag(details, existing, 'sunnah');
  if (sunnah !== undefined) record.sunnah = sunnah;
  const earlier: unknown = existing?.timing;
  const timing =
    typeof details?.timing === 'string' && details.timing !== ''
      ? details.timing
      : typeof earlier === 'string' && earlier !== ''
        ? earlier
        : undefined;
  if (timing !== undefined) record.timing = timing as RecordTiming;
  if (existing && existing.place === place && existing.route) {
    record.route = cloneJson(existing.route);
  } else if (place === 'mosque') {
    record.route = {
      reservedMinutes: Math.round((plan.availableAgainAt - plan.windDownAt) / 60_000),
      walkingMinutes: plan.mosque.travel + plan.mosque.returnMinutes,
    };
  } else {
    record.route = { reservedMinutes: 0, walkingMinutes: 0 };
  }
  return record;
}

export { PRAYER_RECORDS_KEY };
