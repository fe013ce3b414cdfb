// Saved places: up to 100 named locations under "salvek.savedPlaces.v1", each applicable to the
// settings later.
//
// A stored list that cannot be read is never rewritten unseen, and it does not stop the user
// from saving places: the next write sets its text aside (see stored.ts), the user starts a
// new list, and the places of the old one can be brought back from the settings later.

import { migrateConfig } from './config/migrate';
import { type AppConfig, isBuiltInMethodId } from './config/model';
import { configWrites } from './config/storage';
import { pageStorage, readStoredText, type KeyValueStorage } from '../frame/storage';
import { saveKept } from '../frame/keptSave';
import { cloneJson, isFiniteNumber, isJsonObject, own, parseJson } from './plain';
import {
  guardedWrites,
  readSetAside,
  UNREADABLE_PLACES_BACKUP_KEY,
  writeStoredTexts,
  type StoredWrite,
  type WriteOutcome,
} from './stored';
import { isValidTimeZone } from './tz';
import {
  LOCATION_REFUSED_TEXT,
  LOCATION_WRITE_FAILED_TEXT,
  PLACES_FULL_TEXT,
  PLACES_NOTHING_TO_RECOVER_TEXT,
  PLACES_SET_ASIDE_TEXT,
  PLACES_UNREADABLE_TEXT,
  PLACE_INVALID_TEXT,
  PLACE_NAME_TAKEN_TEXT,
  PLACE_NAME_TEXT,
} from './notices';
import { savedPlacesKey } from '../frame/keys';

export const MAX_SAVED_PLACES = 100;
export const MAX_PLACE_NAME_LENGTH = 80;

export interface SavedPlace {
  id: string;
  name: string;
  latitude: number;
  longitude: number;
  timeZone: string;
  method: string;
}

export type PlacesResult<T> = { ok: true; value: T } | { ok: false; message: string };

export function isValidSavedPlace(value: unknown): value is SavedPlace {
  if (!isJsonObject(value)) return false;
  const id = own(value, 'id');
  const name = own(value, 'name');
  const latitude = own(value, 'latitude');
  const longitude = own(value, 'longitude');
  return (
    typeof id === 'string' &&
    id !== '' &&
    typeof name === 'string' &&
    name.trim() !== '' &&
    name.length <= MAX_PLACE_NAME_LENGTH &&
    isFiniteNumber(latitude) &&
    Math.abs(latitude) <= 89 &&
    isFiniteNumber(longitude) &&
    Math.abs(longitude) <= 180 &&
    isBuiltInMethodId(own(value, 'method')) &&
    isValidTimeZone(own(value, 'timeZone'))
  );
}

/** Whether a parsed value is a list that reads back: at most 100 valid entries, ids unique. */
function isReadableList(value: unknown): value is SavedPlace[] {
  if (!Array.isArray(value) || value.length > MAX_SAVED_PLACES) return false;
  const ids = new Set<string>();
  for (const entry of value) {
    if (!isValidSavedPlace(entry) || ids.has(entry.id)) return false;
    ids.add(entry.id);
  }
  return true;
}

/** The list a stored text holds, or undefined when it cannot be read. An absent key is empty. */
function placesFromText(text: string | null): SavedPlace[] | undefined {
  if (text === null) return [];
  const parsed = parseJson(text);
  return isReadableList(parsed) ? parsed : undefined;
}

/** The stored list, read afresh at every call. */
export function readSavedPlaces(storage: KeyValueStorage | null = pageStorage()): PlacesResult<SavedPlace[]> {
  const places = placesFromText(readStoredText(storage, savedPlacesKey));
  return places ? { ok: true, value: places } : { ok: false, message: PLACES_UNREADABLE_TEXT };
}

/** The list for an addition: an unreadable stored list gives a fresh one, with a notice. */
export function readSavedPlacesForAdding(storage: KeyValueStorage | null = pageStorage()): {
  places: SavedPlace[];
  notice: string | null;
} {
  const read = readSavedPlaces(storage);
  return read.ok ? { places: read.value, notice: null } : { places: [], notice: PLACES_SET_ASIDE_TEXT };
}

function lowerName(name: string): string {
  return name.trim().toLocaleLowerCase();
}

type PlaceSource = Pick<AppConfig, 'latitude' | 'longitude' | 'timeZone' | 'method'>;

/** A new list with one more place. Writes nothing; `places` is not changed. */
export function addSavedPlace(
  places: readonly SavedPlace[],
  source: PlaceSource,
  name: string,
): PlacesResult<SavedPlace[]> {
  const trimmed = name.trim();
  if (trimmed === '' || trimmed.length > MAX_PLACE_NAME_LENGTH) return { ok: false, message: PLACE_NAME_TEXT };
  if (places.length >= MAX_SAVED_PLACES) return { ok: false, message: PLACES_FULL_TEXT };
  const wanted = trimmed.toLocaleLowerCase();
  if (places.some((place) => lowerName(place.name) === wanted)) return { ok: false, message: PLACE_NAME_TAKEN_TEXT };
  const entry = {
    id: globalThis.crypto.randomUUID(),
    name: trimmed,
    latitude: source.latitude,
    longitude: source.longitude,
    timeZone: source.timeZone,
    method: source.method,
  };
  if (!isValidSavedPlace(entry)) return { ok: false, message: PLACE_INVALID_TEXT };
  return { ok: true, value: [...places, entry] };
}

export type SavedPlaceFields = Pick<AppConfig, 'city' | 'latitude' | 'longitude' | 'timeZone' | 'method'>;

/** The configuration fields that applying the place sets. */
export function savedPlaceConfigFields(place: SavedPlace): SavedPlaceFields {
  return {
    city: place.name,
    latitude: place.latitude,
    longitude: place.longitude,
    timeZone: place.timeZone,
    method: place.method,
  };
}

/** The settings with the place laid over them; every other field, `hanafi` and `offsets` too, stays. */
export function applySavedPlace<T extends object>(settings: T, place: SavedPlace): T & SavedPlaceFields {
  return Object.assign(cloneJson(settings), savedPlaceConfigFields(place));
}

/** The writes that store the list; an unreadable stored list is set aside first. */
export function savedPlacesWrites(storage: KeyValueStorage | null, places: readonly SavedPlace[]): StoredWrite[] {
  return guardedWrites(
    storage,
    savedPlacesKey,
    JSON.stringify(places),
    UNREADABLE_PLACES_BACKUP_KEY,
    (text) => placesFromText(text) === undefined,
  );
}

/** Stores a renamed or shortened list. A list that would not read back is refused unwritten. */
export function writeSavedPlaces(storage: KeyValueStorage | null, places: readonly SavedPlace[]): WriteOutcome {
  if (!isReadableList(places)) return { ok: false, message: PLACE_INVALID_TEXT };
  return writeStoredTexts(storage, savedPlacesWrites(storage, places))
    ? { ok: true }
    : { ok: false, message: LOCATION_WRITE_FAILED_TEXT };
}

// The keys a write of the list touches: the list and the texts kept apart from it.
const PLACES_KEYS = [savedPlacesKey, UNREADABLE_PLACES_BACKUP_KEY];

// `write`'s outcome once the host has kept it; a write the host could not keep fails as a refused write.
async function keptOutcome<T extends { ok: boolean }>(storage: KeyValueStorage | null, write: () => T) {
  let outcome: T | null = null;
  const kept = await saveKept(storage, PLACES_KEYS, () => {
    outcome = write();
    return outcome.ok;
  });
  const done = outcome as T | null;
  if (kept && done) return done;
  return done && !done.ok ? done : ({ ok: false, message: LOCATION_WRITE_FAILED_TEXT } as const);
}

/** `writeSavedPlaces`, announced only once the host has kept the list. */
export function keepSavedPlaces(storage: KeyValueStorage | null, places: readonly SavedPlace[]): Promise<WriteOutcome> {
  return keptOutcome(storage, () => writeSavedPlaces(storage, places));
}

export type LocationDraft = Pick<
  AppConfig,
  'city' | 'latitude' | 'longitude' | 'timeZone' | 'method' | 'hanafi' | 'offsets'
>;

export type LocationOutcome = { ok: true; config: AppConfig; notice: string | null } | { ok: false; message: string };

/**
 * The main window's location save: the current configuration with the draft's location fields,
 * stored at once, together with the saved places when a place name is given. A failed write
 * puts both keys back as they were.
 */
export function saveLocation(
  storage: KeyValueStorage | null,
  current: AppConfig,
  draft: LocationDraft,
  placeName?: string,
): LocationOutcome {
  const name = placeName !== undefined && placeName.trim() !== '' ? placeName : undefined;
  const merged = cloneJson(current);
  merged.city = name !== undefined ? name.trim() : draft.city;
  merged.latitude = draft.latitude;
  merged.longitude = draft.longitude;
  merged.timeZone = draft.timeZone;
  merged.method = draft.method;
  merged.hanafi = draft.hanafi;
  merged.offsets = cloneJson(draft.offsets);
  const config = migrateConfig(merged, storage);
  if (!config) return { ok: false, message: LOCATION_REFUSED_TEXT };
  const writes = configWrites(storage, config);
  let notice: string | null = null;
  if (name !== undefined) {
    const read = readSavedPlacesForAdding(storage);
    const added = addSavedPlace(read.places, config, name);
    if (!added.ok) return added;
    notice = read.notice;
    writes.push(...savedPlacesWrites(storage, added.value));
  }
  if (!writeStoredTexts(storage, writes)) return { ok: false, message: LOCATION_WRITE_FAILED_TEXT };
  return { ok: true, config, notice };
}

/**
 * The places of unreadable lists that could still join the current list: those kept apart, and
 * the stored list itself while it cannot be read (it is set aside by the write that recovers them).
 */
function recoverablePlaces(storage: KeyValueStorage | null, current: readonly SavedPlace[]): SavedPlace[] {
  const ids = new Set(current.map((place) => place.id));
  const found: SavedPlace[] = [];
  const texts = readSetAside(storage, UNREADABLE_PLACES_BACKUP_KEY);
  const stored = readStoredText(storage, savedPlacesKey);
  if (placesFromText(stored) === undefined) texts.push(stored as string);
  for (const text of texts) {
    const parsed = parseJson(text);
    if (!Array.isArray(parsed)) continue;
    for (const entry of parsed) {
      if (isValidSavedPlace(entry) && !ids.has(entry.id)) {
        ids.add(entry.id);
        found.push(cloneJson(entry));
      }
    }
  }
  return found;
}

/** How many kept-apart places could be brought back now (0: nothing to offer). */
export function countRecoverablePlaces(storage: KeyValueStorage | null = pageStorage()): number {
  return recoverablePlaces(storage, readSavedPlacesForAdding(storage).places).length;
}

/**
 * Brings the valid places of the kept-apart lists, and of a stored list that cannot be read, back
 * to the end of the current list, up to the list's limit; ids already listed are skipped. The
 * unreadable texts themselves stay stored, under the backup key.
 */
export function recoverSetAsidePlaces(
  storage: KeyValueStorage | null = pageStorage(),
): PlacesResult<{ places: SavedPlace[]; recovered: number; left: number }> {
  const { places } = readSavedPlacesForAdding(storage);
  const found = recoverablePlaces(storage, places);
  if (found.length === 0) return { ok: false, message: PLACES_NOTHING_TO_RECOVER_TEXT };
  const room = Math.max(0, MAX_SAVED_PLACES - places.length);
  if (room === 0) return { ok: false, message: PLACES_FULL_TEXT };
  const joined = [...places, ...found.slice(0, room)];
  if (!writeStoredTexts(storage, savedPlacesWrites(storage, joined))) {
    return { ok: false, message: LOCATION_WRITE_FAILED_TEXT };
  }
  return {
    ok: true,
    value: {
      places: joined,
      recovered: joined.length - places.length,
      left: found.length - room > 0 ? found.length - room : 0,
    },
  };
}

/** `recoverSetAsidePlaces`, announced only once the host has kept the list. */
export function keepRecoveredPlaces(storage: KeyValueStorage | null = pageStorage()) {
  return keptOutcome(storage, () => recoverSetAsidePlaces(storage));
}

export { savedPlacesKey };
