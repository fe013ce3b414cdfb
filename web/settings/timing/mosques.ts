// Changes of the draft's mosque list: a new mosque, a mosque box's edit and moving prayers from one
// mosque to another. Each returns a new draft; the one passed in is left as it was.
import { defaultConfig, prayerIds, type AppConfig, type Mosque, type PrayerId } from '../../prayer/config/model';
import { cloneJson } from '../../prayer/plain';
import { simpleJourneyOf, splitJourneyMinutes } from '../../prayer/plans';
import { CHOOSE_REPLACEMENT, KEEP_ONE_MOSQUE, NEW_MOSQUE_NAME, UNKNOWN_MOSQUE } from './texts';

export const MOSQUE_LIMIT = 20;

function randomId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // Outside a secure context: a version-4 layout from the random source.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** A copy of the default mosque under a fresh id and the new mosque's name. */
export function newMosque(id: string = randomId()): Mosque {
  return { ...cloneJson(defaultConfig.mosques[0]), id, name: NEW_MOSQUE_NAME };
}

/** The draft with a new mosque at the end of the list. */
export function withNewMosque(draft: AppConfig, id?: string): AppConfig {
  const next = cloneJson(draft);
  next.mosques.push(newMosque(id));
  return next;
}

/** How many prayers the draft assigns to the mosque. */
export function prayersUsing(draft: AppConfig, id: string): number {
  return prayerIds.filter((prayer) => draft.mosqueByPrayer?.[prayer] === id).length;
}

export type MosqueProperty = 'name' | 'prepare' | 'travel' | 'returnMinutes' | 'congregation' | 'iqamah';

/**
 * The draft after one box of a mosque changed. Preparation and walk are always stored apart: a mosque
 * given as one total journey takes its split figures on its first such edit.
 */
export function editMosque(
  draft: AppConfig,
  id: string,
  property: MosqueProperty,
  value: unknown,
  prayer?: PrayerId,
): AppConfig {
  const next = cloneJson(draft);
  const mosque = next.mosques.find((m) => m.id === id);
  if (!mosque) return next;
  if (property === 'iqamah') {
    if (prayer) mosque.iqamah = { ...mosque.iqamah, [prayer]: value as number };
    return next;
  }
  if (property === 'prepare' || property === 'travel') {
    const split = splitJourneyMinutes(mosque);
    mosque.prepare = split.prepare;
    mosque.travel = split.travel;
    delete mosque.journeyMinutes;
  }
  (mosque as unknown as Record<string, unknown>)[property] = value;
  return next;
}

/** The draft after a simple box changed: simple mode, the current simple figures with one replaced. */
export function editSimpleJourney(draft: AppConfig, key: 'prepare' | 'travel', value: number): AppConfig {
  const next = cloneJson(draft);
  next.useCustomMosques = false;
  next.simpleJourney = { ...simpleJourneyOf(draft), [key]: value };
  return next;
}

/** The draft after the custom check box changed; the simple figures are kept for a later return. */
export function setCustomMosques(draft: AppConfig, on: boolean): AppConfig {
  const next = cloneJson(draft);
  next.useCustomMosques = on;
  next.simpleJourney = { ...simpleJourneyOf(draft) };
  return next;
}

/**
 * Moves every prayer assigned to the mosque to the replacement and, with `remove`, drops the mosque.
 * Refuses (throws, nothing changed) an unknown mosque, removing the only one, and, for a mosque some
 * prayer uses, a replacement that is empty, the mosque itself or not in the list.
 */
export function reassignMosque(draft: AppConfig, id: string, replacement: string, remove: boolean): AppConfig {
  const mosques = draft.mosques;
  if (!mosques.some((m) => m.id === id)) throw new Error(UNKNOWN_MOSQUE);
  if (remove && mosques.length <= 1) throw new Error(KEEP_ONE_MOSQUE);
  if (prayersUsing(draft, id) > 0) {
    if (replacement === '' || replacement === id || !mosques.some((m) => m.id === replacement)) {
      throw new Error(CHOOSE_REPLACEMENT);
    }
  }
  const next = cloneJson(draft);
  for (const prayer of prayerIds) {
    if (next.mosqueByPrayer[prayer] === id) next.mosqueByPrayer[prayer] = replacement;
  }
  if (remove) next.mosques = next.mosques.filter((m) => m.id !== id);
  return next;
}
