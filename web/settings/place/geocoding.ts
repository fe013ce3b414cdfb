// The online place search: one GET to the geocoding service, and a strict reading of its answer.
// The service's origin is fixed here and is the one the content security policy admits for
// connections (config/content_security_policy.h); nothing the user types can change where the
// request goes, only the encoded `name` parameter.
import { isValidTimeZone } from '../../prayer/tz';

export const GEOCODING_ORIGIN = 'https://geocoding-api.open-meteo.com';
export const GEOCODING_PATH = '/v1/search';
/** At most this many items of an answer are looked at; the request asks for 10. */
export const MAX_READ_RESULTS = 50;
/** A larger answer is refused unread. */
export const MAX_RESPONSE_BYTES = 512 * 1024;

export interface PlaceResult {
  name: string;
  country: string;
  /** Two upper-case letters, or empty. */
  countryCode: string;
  region: string;
  latitude: number;
  longitude: number;
  timeZone: string;
}

export class PlaceSearchError extends Error {}

export const QUERY_LENGTH_ERROR = 'query length';
export const SERVICE_UNAVAILABLE_ERROR = 'service unavailable';
export const INVALID_RESPONSE_ERROR = 'invalid response';
export const INVALID_RESULTS_ERROR = 'invalid results';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function member(object: Record<string, unknown>, key: string): unknown {
  return Object.prototype.hasOwnProperty.call(object, key) ? object[key] : undefined;
}

function isCoordinate(value: unknown, limit: number): value is number {
  return typeof value === 'number' && Number.isFinite(value) && Math.abs(value) <= limit;
}

function readItem(item: unknown): PlaceResult | null {
  if (!isObject(item)) return null;
  const featureCode = member(item, 'feature_code');
  if (typeof featureCode === 'string' && !featureCode.startsWith('PPL')) return null;
  const name = member(item, 'name');
  const country = member(item, 'country');
  const latitude = member(item, 'latitude');
  const longitude = member(item, 'longitude');
  const timeZone = member(item, 'timezone');
  if (typeof name !== 'string' || name.trim() === '' || typeof country !== 'string') return null;
  if (!isCoordinate(latitude, 89) || !isCoordinate(longitude, 180)) return null;
  if (typeof timeZone !== 'string' || !isValidTimeZone(timeZone)) return null;
  const code = member(item, 'country_code');
  const region = member(item, 'admin1');
  return {
    name,
    country,
    countryCode: typeof code === 'string' && /^[A-Za-z]{2}$/.test(code) ? code.toUpperCase() : '',
    region: typeof region === 'string' ? region : '',
    latitude,
    longitude,
    timeZone,
  };
}

/** The usable places of a parsed answer; malformed items are skipped one by one. */
export function readGeocodingResults(response: unknown): PlaceResult[] {
  if (!isObject(response)) throw new PlaceSearchError(INVALID_RESPONSE_ERROR);
  const results = member(response, 'results');
  if (results === undefined) return [];
  if (!Array.isArray(results)) throw new PlaceSearchError(INVALID_RESULTS_ERROR);
  const places: PlaceResult[] = [];
  for (const item of results.slice(0, MAX_READ_RESULTS)) {
    const place = readItem(item);
    if (place) places.push(place);
  }
  return places;
}

/** The request address for a query, on the fixed origin. */
export function geocodingUrl(query: string, origin: string = GEOCODING_ORIGIN): string {
  const params = new URLSearchParams({ name: query, count: '10', language: 'ar', format: 'json' });
  return `${origin}${GEOCODING_PATH}?${params.toString()}`;
}

/** Searches the service by place name. Sends nothing else: no credentials, no referrer. */
export async function searchPlacesOnline(
  query: string,
  signal?: AbortSignal,
  fetcher: typeof fetch = (input, init) => globalThis.fetch(input, init),
): Promise<PlaceResult[]> {
  const trimmed = query.trim();
  if (trimmed.length < 2 || trimmed.length > 100) throw new PlaceSearchError(QUERY_LENGTH_ERROR);
  const response = await fetcher(geocodingUrl(trimmed), {
    method: 'GET',
    signal,
    credentials: 'omit',
    referrerPolicy: 'no-referrer',
  });
  if (!response.ok) throw new PlaceSearchError(SERVICE_UNAVAILABLE_ERROR);
  const text = await readLimitedText(response, MAX_RESPONSE_BYTES);
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    throw new PlaceSearchError(INVALID_RESPONSE_ERROR);
  }
  return readGeocodingResults(body);
}

/** The body as text, refused once it passes the limit (an answer of ten places is a few kilobytes). */
async function readLimitedText(response: Response, limit: number): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return response.text();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      void reader.cancel().catch(() => undefined);
      throw new PlaceSearchError(INVALID_RESPONSE_ERROR);
    }
    chunks.push(value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(whole);
}
