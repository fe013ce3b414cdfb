/**
 * Time zones for every page: the one place that answers "what is the UTC offset / civil date /
 * wall clock of this instant in this IANA zone" and "is this a zone name".
 *
 * The web engine's own zone rules (ICU inside Chromium 102) are from 2022 and wrong for several
 * zones today (Africa/Cairo summer time, America/Ciudad_Juarez unknown), so nothing here uses
 * Intl's time-zone support. The rules come from a table generated from the system tzdata
 * (`generate.mjs`, run by scripts/build.sh before the page build); `TZDATA_VERSION` says which.
 *
 * Names are the zone and link names of the tz database, matched without regard to ASCII case.
 * Instants are milliseconds since the Unix epoch. Nothing throws: an unknown zone or a
 * non-finite instant gives NaN fields (and `false` from `isValidTimeZone`).
 *
 * For display, format `wallClockAsUtcMs(instant, zone)` with Intl and `timeZone: 'UTC'`: the
 * engine's UTC rules are always right.
 */
import { LINKS, TZDATA_VERSION, ZONES } from './zonedata.generated';
import { civilFromDays, type CivilDate } from './civil';
import { parsePosixRule, type PosixRule, posixOffsetSeconds } from './posix';

export { TZDATA_VERSION };

export { civilFromDays, daysFromCivil, type CivilDate } from './civil';

export interface WallClock extends CivilDate {
  hour: number;
  minute: number;
  second: number;
  millisecond: number;
  /** 0 = Sunday … 6 = Saturday */
  weekday: number;
  /** UTC offset in effect, in minutes east of Greenwich */
  offsetMinutes: number;
}

interface Zone {
  /** transition instants, seconds */
  times: Float64Array;
  /** offset in seconds from each transition on */
  after: Int32Array;
  /** offset before the first transition */
  initial: number;
  rule: PosixRule | null;
  /** one-interval cache: [lo, hi) seconds with offset `cachedOffset` */
  lo: number;
  hi: number;
  cachedOffset: number;
}

const decoded = new Map<string, Zone>();
let lowerNames: Map<string, string> | null = null;

const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

function canonicalName(name: string): string | undefined {
  if (own(ZONES, name)) return name;
  if (own(LINKS, name)) return LINKS[name];
  if (!lowerNames) {
    lowerNames = new Map();
    for (const n of Object.keys(ZONES)) lowerNames.set(n.toLowerCase(), n);
    for (const n of Object.keys(LINKS)) lowerNames.set(n.toLowerCase(), LINKS[n]);
  }
  // ASCII-only lower-casing, as the tz database's own names are ASCII.
  return lowerNames.get(name.replace(/[A-Z]/g, (c) => c.toLowerCase()));
}

function decode(text: string): Zone {
  const [offs, types, trans, footer] = text.split(';');
  const offsets = offs.split(',').map((s) => parseInt(s, 36));
  const n = types.length;
  const times = new Float64Array(n);
  const after = new Int32Array(n);
  const gaps = n ? trans.split(',') : [];
  let t = 0;
  for (let i = 0; i < n; i++) {
    t += parseInt(gaps[i], 36);
    times[i] = t;
    after[i] = offsets[parseInt(types[i], 36)];
  }
  return { times, after, initial: offsets[0], rule: parsePosixRule(footer), lo: 0, hi: 0, cachedOffset: 0 };
}

function zoneFor(name: string): Zone | null {
  const known = decoded.get(name);
  if (known !== undefined) return known;
  const canon = typeof name === 'string' ? canonicalName(name) : undefined;
  if (canon === undefined) return null; // not remembered: a name box checks every keystroke
  const z = decoded.get(canon) ?? decode(ZONES[canon]);
  decoded.set(canon, z);
  decoded.set(name, z);
  return z;
}

function offsetSeconds(z: Zone, s: number): number {
  if (s >= z.lo && s < z.hi) return z.cachedOffset;
  const { times } = z;
  const n = times.length;
  if (n === 0 || s < times[0]) {
    if (n === 0 && z.rule) return posixOffsetSeconds(z.rule, s);
    z.lo = -Infinity;
    z.hi = n ? times[0] : Infinity;
    return (z.cachedOffset = z.initial);
  }
  if (s >= times[n - 1] && z.rule) return posixOffsetSeconds(z.rule, s);
  let a = 0;
  let b = n - 1; // times[a] <= s; find the last such index
  while (a < b) {
    const m = (a + b + 1) >> 1;
    if (times[m] <= s) a = m;
    else b = m - 1;
  }
  z.lo = times[a];
  z.hi = a + 1 < n ? times[a + 1] : Infinity;
  return (z.cachedOffset = z.after[a]);
}

/**
 * True when `name` is a zone or link name of the tz database (ASCII case ignored) that a date-time
 * formatter would take. "Factory" is no place's zone: the database's stand-in for "not set yet".
 */
export function isValidTimeZone(name: unknown): boolean {
  return typeof name === 'string' && zoneFor(name) !== null && canonicalName(name) !== 'Factory';
}

/** The zone's UTC offset at the instant in milliseconds (east positive); NaN when unknown. */
export function zoneOffsetMs(instantMs: number, zone: string): number {
  const z = zoneFor(zone);
  if (z === null || !Number.isFinite(instantMs)) return NaN;
  return offsetSeconds(z, Math.floor(instantMs / 1000)) * 1000;
}

/** The zone's UTC offset at the instant in hours: 2, 5.5, 5.75, -3.5 … */
export function zoneOffsetHours(instantMs: number, zone: string): number {
  return zoneOffsetMs(instantMs, zone) / 3_600_000;
}

/** The instant shifted by the zone's offset: its UTC fields are the zone's wall-clock fields. */
export function wallClockAsUtcMs(instantMs: number, zone: string): number {
  return instantMs + zoneOffsetMs(instantMs, zone);
}

const DAY_MS = 86_400_000;

/** The zone's calendar date at the instant. */
export function civilDateInZone(instantMs: number, zone: string): CivilDate {
  const local = wallClockAsUtcMs(instantMs, zone);
  if (!Number.isFinite(local)) return { year: NaN, month: NaN, day: NaN };
  return civilFromDays(Math.floor(local / DAY_MS));
}

/** The zone's wall-clock fields at the instant. */
export function wallClockInZone(instantMs: number, zone: string): WallClock {
  const offset = zoneOffsetMs(instantMs, zone);
  const local = instantMs + offset;
  if (!Number.isFinite(local)) {
    return {
      year: NaN,
      month: NaN,
      day: NaN,
      hour: NaN,
      minute: NaN,
      second: NaN,
      millisecond: NaN,
      weekday: NaN,
      offsetMinutes: NaN,
    };
  }
  const days = Math.floor(local / DAY_MS);
  const msOfDay = local - days * DAY_MS;
  const { year, month, day } = civilFromDays(days);
  return {
    year,
    month,
    day,
    hour: Math.floor(msOfDay / 3_600_000),
    minute: Math.floor(msOfDay / 60_000) % 60,
    second: Math.floor(msOfDay / 1000) % 60,
    millisecond: msOfDay % 1000,
    weekday: (((days + 4) % 7) + 7) % 7,
    offsetMinutes: offset / 60_000,
  };
}
