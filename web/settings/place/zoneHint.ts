// Whether the chosen place's longitude fits its time zone, and the ready city whose zone would fit it
// better. The sun keeps about 15 degrees of longitude per hour, and zones keep within about an hour and a
// half of it (summer time aside): a standard offset further away than that, with a ready city nearby on
// a zone that fits better, or further away than two and a half hours at all, means the times will read
// in a far region's clock. Where the zone of the point itself is known (from the zone boundaries), that
// zone is offered instead, and the rule of longitudes only stands in until it is known.
import { zoneOffsetHours } from '../../prayer/tz';
import { builtInCities, type BuiltInCity } from './cities';
import type { ZoneFound } from './zoneLookup';

const HOURS_APART = 1.5;
const HOURS_APART_ANYWAY = 2.5;
const NEARBY_KM = 800;
const EARTH_RADIUS_KM = 6371;

/** The zone's offsets in January and July of the year of `nowMs`. */
function seasonOffsetHours(zone: string, nowMs: number): [number, number] {
  const year = new Date(nowMs).getUTCFullYear();
  return [zoneOffsetHours(Date.UTC(year, 0, 1), zone), zoneOffsetHours(Date.UTC(year, 6, 1), zone)];
}

/** The zone's offset without summer time in the year of `nowMs`: the smaller of January's and July's. */
function standardOffsetHours(zone: string, nowMs: number): number {
  return Math.min(...seasonOffsetHours(zone, nowMs));
}

function distanceKm(latitude1: number, longitude1: number, latitude2: number, longitude2: number): number {
  const rad = Math.PI / 180;
  const dLat = (latitude2 - latitude1) * rad;
  const dLon = (longitude2 - longitude1) * rad;
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(latitude1 * rad) * Math.cos(latitude2 * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_RADIUS_KM * Math.asin(Math.min(1, Math.sqrt(a)));
}

export interface ZoneMismatch {
  /** The ready city nearest to the place, when its zone fits the longitude better; else null. */
  nearest: BuiltInCity | null;
}

/** Null when the zone fits the longitude (or either is unusable); otherwise what to offer. */
export function zoneMismatch(latitude: number, longitude: number, zone: string, nowMs: number): ZoneMismatch | null {
  if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) return null;
  const offset = standardOffsetHours(zone, nowMs);
  if (!Number.isFinite(offset)) return null;
  const solar = longitude / 15;
  const apart = Math.abs(solar - offset);
  if (apart <= HOURS_APART) return null;
  let nearest: BuiltInCity | null = null;
  let best = Infinity;
  for (const city of builtInCities) {
    const km = distanceKm(latitude, longitude, city.latitude, city.longitude);
    if (km < best) {
      best = km;
      nearest = city;
    }
  }
  const fits =
    nearest !== null &&
    best <= NEARBY_KM &&
    nearest.timeZone !== zone &&
    Math.abs(solar - standardOffsetHours(nearest.timeZone, nowMs)) < apart;
  if (!fits && apart <= HOURS_APART_ANYWAY) return null;
  return { nearest: fits ? nearest : null };
}

/** What the review says of the place's zone: the zone it offers (or '' for none) and the sea. */
export interface ZoneOffer {
  /** The zone one click takes; '' when none is offered. */
  zone: string;
  /** The ready city the offered zone comes from; null when it comes from the point itself. */
  city: BuiltInCity | null;
  /** The point lies at sea, outside every country's zones. */
  atSea: boolean;
}

/**
 * The offer for a place whose own zone (`found`) may be known. A known zone that keeps the same clock as
 * the configured one through the year needs nothing; one that keeps another is offered. Until the zone
 * is known, or where it cannot be, the ready cities' rule of `zoneMismatch` answers.
 */
export function zoneOffer(
  latitude: number,
  longitude: number,
  zone: string,
  nowMs: number,
  found: ZoneFound | null,
): ZoneOffer | null {
  if (found?.kind === 'zone') {
    const [winter, summer] = seasonOffsetHours(zone, nowMs);
    const [foundWinter, foundSummer] = seasonOffsetHours(found.zone, nowMs);
    if (!Number.isFinite(winter) || (winter === foundWinter && summer === foundSummer)) return null;
    return { zone: found.zone, city: null, atSea: false };
  }
  const mismatch = zoneMismatch(latitude, longitude, zone, nowMs);
  const city = mismatch?.nearest ?? null;
  if (found?.kind === 'sea') return { zone: city?.timeZone ?? '', city, atSea: true };
  return mismatch ? { zone: city?.timeZone ?? '', city, atSea: false } : null;
}
