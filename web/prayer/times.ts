// The prayer-time solver: for a place, a method's parameters and an IANA zone, the six times of
// a civil date as instants at whole minutes. Pure computation; nothing here throws: a time the
// Sun's path does not allow, or one that a bad input makes non-finite, is simply left out.
import { asrHourAngle, hourAngleAtDepression, julianDay, solarCoordinates } from './solar';
import { civilDateInZone, civilFromDays, daysFromCivil, zoneOffsetMs, type CivilDate } from './tz';

export { civilDateInZone, zoneOffsetHours } from './tz';
export type { CivilDate } from './tz';

export interface Coordinates {
  /** degrees, north positive */
  latitude: number;
  /** degrees, east positive */
  longitude: number;
}

export const timeNames = ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'] as const;
export type TimeName = (typeof timeNames)[number];

export type HighLatitudeRule = 'none' | 'automatic' | 'middleOfNight' | 'seventhOfNight' | 'angleBased';

export interface MethodParameters {
  /** the Sun's depression at fajr, degrees (18 = 18° below the horizon) */
  fajrAngle: number;
  /** the Sun's depression at isha; absent when isha is not found by angle */
  ishaAngle?: number;
  /** when present, isha is maghrib plus this many minutes */
  ishaFixedMinutes?: number;
  /** the Sun's altitude at sunrise and maghrib, negative below the horizon (−0.833) */
  sunriseAngle: number;
  /** 1 standard, 2 Hanafi */
  asrShadowFactor: number;
  dhuhrOffsetMinutes: number;
  asrOffsetMinutes: number;
  /** minutes added to a time last of all; a missing key counts 0 */
  manualOffsets: Partial<Record<TimeName, number>>;
  highLatitudeRule: HighLatitudeRule;
}

export interface DayPrayerTimes {
  /** the date's local midnight (see zonedMidnight) */
  date: number;
  /** in the order of `timeNames`; a time that does not exist has no entry */
  times: Partial<Record<TimeName, number>>;
}

export interface TodayAndTomorrow {
  today: DayPrayerTimes;
  tomorrow: DayPrayerTimes;
}

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

/** The date n days later, counted from the date's 12:00 UTC. */
export function addDaysToCivilDate(date: CivilDate, n: number): CivilDate {
  const noon = daysFromCivil(date.year, date.month, date.day) * DAY_MS + DAY_MS / 2 + n * DAY_MS;
  if (!Number.isFinite(noon)) return { year: NaN, month: NaN, day: NaN };
  return civilFromDays(Math.floor(noon / DAY_MS));
}

/** 00:00 UTC of the date minus the zone's offset at that instant. */
export function zonedMidnight(date: CivilDate, zone: string): number {
  const u0 = daysFromCivil(date.year, date.month, date.day) * DAY_MS;
  return u0 - zoneOffsetMs(u0, zone);
}

/** How far fajr (before) or isha (after) may lie from sunrise or maghrib; see `prayerTimesForDate`. */
export function adjustForHighLatitude(
  rule: HighLatitudeRule,
  t: number,
  base: number,
  angle: number,
  night: number,
  before: boolean,
): number {
  let share: number;
  switch (rule) {
    case 'middleOfNight':
      share = 1 / 2;
      break;
    case 'seventhOfNight':
      share = 1 / 7;
      break;
    case 'angleBased':
      share = angle / 60;
      break;
    default: // "none", and "automatic" which behaves the same
      return t;
  }
  const allowed = share * night;
  const gap = before ? base - t : t - base;
  if (Number.isNaN(t) || gap > allowed) return before ? base - allowed : base + allowed;
  return t;
}

interface Estimates {
  fajr: number;
  sunrise: number;
  dhuhr: number;
  asr: number;
  maghrib: number;
  isha: number;
}

/**
 * One refinement pass: each time recomputed from the Sun's position at its own previous estimate.
 * `noonBase` is 12 − longitude/15 + zone offset, with the last two taken together into
 * [−12, 12) hours (see `prayerTimesForDate`).
 */
function refinePrayerTimes(
  e: Estimates,
  p: MethodParameters,
  latitude: number,
  noonBase: number,
  jd0: number,
  zoneHours: number,
): Estimates {
  const at = (h: number) => solarCoordinates(jd0 + (h - zoneHours) / 24);
  const timeAt = (angle: number, h: number, before: boolean) => {
    const s = at(h);
    const noon = noonBase - s.equationOfTime;
    const ha = hourAngleAtDepression(angle, latitude, s.declination);
    return before ? noon - ha : noon + ha;
  };
  const horizon = -p.sunriseAngle;
  const asrSun = at(e.asr);
  return {
    fajr: timeAt(p.fajrAngle, e.fajr, true),
    sunrise: timeAt(horizon, e.sunrise, true),
    dhuhr: noonBase - at(e.dhuhr).equationOfTime,
    asr: noonBase - asrSun.equationOfTime + asrHourAngle(p.asrShadowFactor, latitude, asrSun.declination),
    maghrib: timeAt(horizon, e.maghrib, false),
    isha: p.ishaAngle != null ? timeAt(p.ishaAngle, e.isha, false) : e.isha,
  };
}

/** The six times of one civil date. */
export function prayerTimesForDate(
  date: CivilDate,
  coordinates: Coordinates,
  parameters: MethodParameters,
  zone: string,
): DayPrayerTimes {
  const d = date ?? ({} as CivilDate);
  const m = zonedMidnight(d, zone);
  if (
    typeof parameters !== 'object' ||
    parameters === null ||
    typeof coordinates !== 'object' ||
    coordinates === null
  ) {
    return { date: m, times: {} };
  }
  const p = parameters;
  const { latitude, longitude } = coordinates;

  const u0 = daysFromCivil(d.year, d.month, d.day) * DAY_MS;
  const zoneHours = (u0 - m) / HOUR_MS;
  const jd0 = julianDay(d.year, d.month, d.day);

  // Solar noon sits near 12 + (zone offset − longitude/15) local hours. Where a zone runs more
  // than 12 hours ahead of its longitude (Kiritimati, Tonga, Samoa keep the date of the far
  // west of the date line) that sum lands past midnight and the whole day would fall on the
  // next date; taking the difference into [−12, 12) keeps the times on their own date and
  // leaves every zone with a smaller difference exactly as it was.
  let zoneTerm = zoneHours;
  const lead = zoneHours - longitude / 15;
  if (lead >= 12 || lead < -12) zoneTerm -= 24 * Math.floor((lead + 12) / 24);
  const noonBase = 12 - longitude / 15 + zoneTerm;

  let e: Estimates = { fajr: 5, sunrise: 6, dhuhr: 12, asr: 13, maghrib: 18, isha: 18 };
  for (let pass = 0; pass < 3; pass++) e = refinePrayerTimes(e, p, latitude, noonBase, jd0, zoneHours);

  if (p.highLatitudeRule !== 'none' && !Number.isNaN(e.sunrise) && !Number.isNaN(e.maghrib)) {
    const night = 24 - e.maghrib + e.sunrise;
    e.fajr = adjustForHighLatitude(p.highLatitudeRule, e.fajr, e.sunrise, p.fajrAngle, night, true);
    if (p.ishaAngle != null)
      e.isha = adjustForHighLatitude(p.highLatitudeRule, e.isha, e.maghrib, p.ishaAngle, night, false);
  }

  e.dhuhr += p.dhuhrOffsetMinutes / 60;
  e.asr += p.asrOffsetMinutes / 60;
  if (p.ishaFixedMinutes != null) e.isha = e.maghrib + p.ishaFixedMinutes / 60;

  const offsets = p.manualOffsets ?? {};
  const times: Partial<Record<TimeName, number>> = {};
  for (const name of timeNames) {
    const extra = Object.prototype.hasOwnProperty.call(offsets, name) ? offsets[name] : undefined;
    const h = e[name] + (extra === undefined ? 0 : typeof extra === 'number' ? extra / 60 : NaN);
    // Math.round takes a half towards the later minute, for negative hours too.
    const at = m + Math.round(h * 60) * 60_000;
    if (Number.isFinite(at)) times[name] = at;
  }
  return { date: m, times };
}

/** The times of the instant's civil date in the zone and of the date after it. */
export function prayerTimesTodayAndTomorrow(
  instant: number,
  coordinates: Coordinates,
  parameters: MethodParameters,
  zone: string,
): TodayAndTomorrow {
  const today = civilDateInZone(instant, zone);
  return {
    today: prayerTimesForDate(today, coordinates, parameters, zone),
    tomorrow: prayerTimesForDate(addDaysToCivilDate(today, 1), coordinates, parameters, zone),
  };
}
