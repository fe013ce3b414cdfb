// The prayer screen's background: a fixed choice or one varied from appearance to appearance within a
// pool, read from its own stored setting or, until the card first saves one, derived from the
// configuration and the reminder setting.
import { CONFIG_KEY } from '../prayer/config/storage';
import {
  pageSessionStorage,
  pageStorage,
  readStoredText,
  storeTextOrThrow,
  type KeyValueStorage,
} from '../frame/storage';
import { cssUrl, finalBackgroundChoices, type BackgroundEntry } from './library';
import { nextBackgroundIndex, readReminderBackgrounds } from './reminder';
import { FINAL_BACKGROUND_KEY, FINAL_LAST_KEY, FINAL_PREVIEW_KEY } from '../frame/keys';

export interface FinalBackgroundSetting {
  choice: string;
  pool: string[];
  motion: boolean;
  forceMotion: boolean;
}

/** What the reading takes of a configuration. */
export interface FinalBackgroundConfig {
  strictFinalBackground?: unknown;
  strictFinalBackgroundMotion?: unknown;
}

const defaultPool = ['sage', 'cream', 'sunrise', 'aurora18', 'soft8', 'arch16', 'horizon17', 'steps19'];

/** `aurora` stands for `aurora18` here. */
export function canonicalBackgroundId(id: string): string {
  return id === 'aurora' ? 'aurora18' : id;
}

/** The pool's ids made canonical, repeats dropped where they recur. */
export function normalizeBackgroundPool(pool: readonly string[]): string[] {
  return [...new Set(pool.map(canonicalBackgroundId))];
}

function parsed(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The prayer screen's background setting; never fails. */
export function readFinalBackgroundLibrary(
  config?: FinalBackgroundConfig | null,
  storage: KeyValueStorage | null = pageStorage(),
): FinalBackgroundSetting {
  const valid = new Set(finalBackgroundChoices(storage).map((e) => e.id));
  const keepValid = (ids: string[]) => normalizeBackgroundPool(ids).filter((id) => valid.has(id));
  const stored = parsed(readStoredText(storage, FINAL_BACKGROUND_KEY));
  if (isRecord(stored) && typeof stored.choice === 'string' && Array.isArray(stored.pool)) {
    const choice = canonicalBackgroundId(stored.choice);
    return {
      choice: valid.has(choice) || choice === 'rotate' || choice === 'random' ? choice : 'sage',
      pool: keepValid(stored.pool.filter((v): v is string => typeof v === 'string')),
      motion: stored.motion === true,
      forceMotion: true,
    };
  }
  const source = config ?? parsed(readStoredText(storage, CONFIG_KEY));
  const cfg: FinalBackgroundConfig = isRecord(source) ? source : {};
  const reminder = readReminderBackgrounds(storage);
  const own = cfg.strictFinalBackground;
  const choice =
    typeof own === 'string' && own !== '' && own !== 'inherit' ? own : canonicalBackgroundId(reminder.main);
  const pool = reminder.mainPool && reminder.mainPool.length > 0 ? reminder.mainPool : defaultPool;
  return {
    choice,
    pool: keepValid(pool),
    motion: typeof cfg.strictFinalBackgroundMotion === 'boolean' ? cfg.strictFinalBackgroundMotion : true,
    forceMotion: true,
  };
}

/** Stores the setting; throws the storage's own error. */
export function writeFinalBackgroundLibrary(
  setting: FinalBackgroundSetting,
  storage: KeyValueStorage | null = pageStorage(),
): void {
  const value = {
    choice: canonicalBackgroundId(setting.choice),
    pool: normalizeBackgroundPool(setting.pool),
    motion: setting.motion,
    forceMotion: true,
  };
  storeTextOrThrow(FINAL_BACKGROUND_KEY, JSON.stringify(value), storage);
}

/** The background for one appearance of the screen; repeated calls for one appearance agree. */
export function pickFinalBackground(
  setting: FinalBackgroundSetting,
  appearance: string,
  preview = false,
  random: () => number = Math.random,
  storage: KeyValueStorage | null = pageStorage(),
  session: KeyValueStorage | null = pageSessionStorage(),
): BackgroundEntry {
  const choice = canonicalBackgroundId(setting.choice);
  const pool = new Set(normalizeBackgroundPool(setting.pool));
  const library = finalBackgroundChoices(storage);
  const members = library.filter((e) => pool.has(e.id));
  if (choice !== 'rotate' && choice !== 'random') return library.find((e) => e.id === choice) ?? library[0];
  if (members.length === 0) return library[0];
  const key = preview ? FINAL_PREVIEW_KEY : FINAL_LAST_KEY;
  const last = parsed(readStoredText(session, key));
  const lastId = isRecord(last) && typeof last.id === 'string' ? canonicalBackgroundId(last.id) : null;
  const lastIndex = lastId === null ? -1 : members.findIndex((e) => e.id === lastId);
  if (isRecord(last) && last.appearance === appearance && lastIndex >= 0) return members[lastIndex];
  const pick = members[nextBackgroundIndex(choice, lastIndex, random(), members.length)];
  try {
    session?.setItem(key, JSON.stringify({ appearance, id: pick.id }));
  } catch {
    // shown all the same
  }
  return pick;
}

/** Marks the prayer-screen card with the picked background: its id, its picture and text tone, the drift. */
export function dressFinalBackgroundCard(
  card: HTMLElement,
  entry: BackgroundEntry,
  setting: Pick<FinalBackgroundSetting, 'motion' | 'forceMotion'>,
): void {
  card.dataset.background = entry.id;
  card.dataset.finalBackground = entry.id;
  const picture = entry.image !== '';
  card.classList.toggle('custom-notification-background', picture);
  card.classList.toggle('final-photo-background', picture && !entry.light);
  card.classList.toggle('final-photo-light', picture && entry.light);
  if (picture) card.style.setProperty('--notification-art', cssUrl(entry.image));
  else card.style.removeProperty('--notification-art');
  card.classList.toggle('notification-background-motion', setting.motion);
  card.classList.toggle('notification-motion-override', setting.motion && setting.forceMotion);
}

export { FINAL_BACKGROUND_KEY, FINAL_LAST_KEY, FINAL_PREVIEW_KEY };
