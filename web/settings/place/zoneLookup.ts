// The time zone of a point, found from the point itself in the kept zone boundaries of a lookup
// library. The library (about 70 kB) is its own file, loaded the first time a place needs it; the
// program's own zone rules still decide what a zone's clock reads, the library only names the zone.
import { isValidTimeZone } from '../../prayer/tz';

export type ZoneFound =
  /** A zone of the land the point lies in (or its coast), known to the program's own rules. */
  | { readonly kind: 'zone'; readonly zone: string }
  /** The point lies at sea, outside every country's zones. */
  | { readonly kind: 'sea' };

type Lookup = (latitude: number, longitude: number) => string;

let loading: Promise<Lookup> | null = null;

function loadLookup(): Promise<Lookup> {
  loading ??= import('@photostructure/tz-lookup').then(
    (module) => module.default,
    (error: unknown) => {
      // A failed load may be tried again by the next place.
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** What the library's answer means here: the sea's hour zones are no place's zone. */
export function readZoneName(name: unknown): ZoneFound | null {
  if (typeof name !== 'string') return null;
  if (/^Etc\//.test(name)) return { kind: 'sea' };
  return isValidTimeZone(name) ? { kind: 'zone', zone: name } : null;
}

/** The zone of the point; null when the library cannot be loaded or names a zone the program lacks. */
export async function findZoneOfPoint(latitude: number, longitude: number): Promise<ZoneFound | null> {
  if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) return null;
  try {
    const lookup = await loadLookup();
    return readZoneName(lookup(latitude, longitude));
  } catch {
    return null;
  }
}
