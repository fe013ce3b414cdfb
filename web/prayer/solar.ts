// Sun position from the U.S. Naval Observatory's approximate solar coordinates (good to about
// a minute of time for dates within a few centuries of 2000), and the hour angles the prayer
// times are read from. All angles are degrees.

const RAD = Math.PI / 180;

export const sin = (d: number) => Math.sin(d * RAD);
export const cos = (d: number) => Math.cos(d * RAD);
export const tan = (d: number) => Math.tan(d * RAD);
export const arcsin = (x: number) => Math.asin(x) / RAD;
export const arccos = (x: number) => Math.acos(x) / RAD;
export const arctan2 = (y: number, x: number) => Math.atan2(y, x) / RAD;
/** arctan(1/x): for negative x an angle in (−90°, 0°), never one above 90°. */
export const arccot = (x: number) => Math.atan(1 / x) / RAD;

/** x reduced into [0, r). */
export function wrap(x: number, r: number): number {
  const v = x - r * Math.floor(x / r);
  return v < 0 ? v + r : v;
}

/** Julian day at 0h UT of a Gregorian date; always ends in .5. */
export function julianDay(year: number, month: number, day: number): number {
  let y = year;
  let m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const a = Math.floor(y / 100);
  const b = 2 - a + Math.floor(a / 4);
  return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

export interface SolarCoordinates {
  /** degrees */
  declination: number;
  /** hours, in [−12, 12) */
  equationOfTime: number;
}

export function solarCoordinates(jd: number): SolarCoordinates {
  const d = jd - 2451545;
  const g = wrap(357.529 + 0.98560028 * d, 360);
  const q = wrap(280.459 + 0.98564736 * d, 360);
  const l = wrap(q + 1.915 * sin(g) + 0.02 * sin(2 * g), 360);
  const e = 23.439 - 0.00000036 * d;
  const declination = arcsin(sin(e) * sin(l));
  const ra = wrap(arctan2(cos(e) * sin(l), cos(l)) / 15, 24);
  // Just after the March equinox l has wrapped past 360° while q has not yet: the raw
  // difference is then near +24 h rather than a few minutes.
  let equationOfTime = q / 15 - ra;
  if (equationOfTime >= 12) equationOfTime -= 24;
  else if (equationOfTime < -12) equationOfTime += 24;
  return { declination, equationOfTime };
}

/**
 * Hours from solar noon until the Sun stands `angle` degrees below the horizon (negative: above
 * it); NaN when it never gets there on that day or an input is not a number.
 */
export function hourAngleAtDepression(angle: number, latitude: number, declination: number): number {
  const c = (-sin(angle) - sin(latitude) * sin(declination)) / (cos(latitude) * cos(declination));
  if (!(c >= -1 && c <= 1)) return NaN;
  return arccos(c) / 15;
}

/** Hours from solar noon until an object's shadow exceeds its noon shadow by `shadowFactor` heights. */
export function asrHourAngle(shadowFactor: number, latitude: number, declination: number): number {
  return hourAngleAtDepression(-arccot(shadowFactor + tan(Math.abs(latitude - declination))), latitude, declination);
}
