// Calendar-date keys ("YYYY-MM-DD") and local clock readings in the configured zone. Zone rules
// come from the pages' own tz table, never from the engine's Intl data.
import { civilDateInZone, civilFromDays, daysFromCivil, zoneOffsetMs, type CivilDate } from './tz';

const DAY_MS = 86_400_000;
const KEY_SHAPE = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
export const EARLIEST_DATE_KEY = '1900-01-01';

function pad(value: number, width: number): string {
  const text = String(Math.abs(value));
  const padded = text.length >= width ? text : '0'.repeat(width - text.length) + text;
  return value < 0 ? `-${padded}` : padded;
}

export function dateKeyOf(date: CivilDate): string {
  return `${pad(date.year, 4)}-${pad(date.month, 2)}-${pad(date.day, 2)}`;
}

/** The key's year, month and day as numbers, or null when the text is not of the key's shape. */
export function parseDateKey(key: unknown): CivilDate | null {
  if (typeof key !== 'string' || !KEY_SHAPE.test(key)) return null;
  return { year: Number(key.slice(0, 4)), month: Number(key.slice(5, 7)), day: Number(key.slice(8, 10)) };
}

/** True when the key's fields name a real Gregorian date (no month 13, no 30 February). */
export function namesRealDate(key: unknown): boolean {
  const date = parseDateKey(key);
  if (!date) return false;
  return dateKeyOf(civilFromDays(daysFromCivil(date.year, date.month, date.day))) === key;
}

/** The civil date of the instant in the IANA zone as a date key. */
export function dateKeyInZone(instant: number, zone: string): string {
  return dateKeyOf(civilDateInZone(instant, zone));
}

/** The date `days` calendar days after the key; independent of any zone. */
export function addDaysToDateKey(key: string, days: number): string {
  const date = parseDateKey(key);
  if (!date) return key;
  return dateKeyOf(civilFromDays(daysFromCivil(date.year, date.month, date.day) + Math.trunc(days)));
}

/** A date key of a real date from 1900-01-01 up to `maxKey` (both included). */
export function isValidDateKey(value: unknown, maxKey: string): boolean {
  if (typeof value !== 'string' || typeof maxKey !== 'string') return false;
  if (!KEY_SHAPE.test(value)) return false;
  if (value < EARLIEST_DATE_KEY || value > maxKey) return false;
  return namesRealDate(value);
}

/** Minutes since local midnight in the zone, 0 to 1439; seconds are dropped. */
export function minuteOfDayInZone(instant: number, zone: string): number {
  const local = instant + zoneOffsetMs(instant, zone);
  const msOfDay = local - Math.floor(local / DAY_MS) * DAY_MS;
  return Math.floor(msOfDay / 60_000);
}
