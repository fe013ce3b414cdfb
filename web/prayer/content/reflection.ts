// The daily reflection: one text a local day, picked at random among the enabled texts of the chosen
// kind, kept for the day under its kind, and never the text shown last when another one exists.
import { dateKeyInZone, parseDateKey } from '../dates';
import { isJsonObject, own, parseJson } from '../plain';
import { pageStorage, readStoredText, type KeyValueStorage } from '../../frame/storage';
import { daysFromCivil } from '../tz';
import { visibleContentItems, type ContentItem } from './library';
import { builtInReflections } from './builtins';
import { DAILY_REFLECTION_PREFIX } from '../../frame/keys';
import { arabicName } from '../../frame/identity';

export interface Reflection {
  id: string;
  /** The item's group: "verse" or "thought" (a user's item may carry another group, shown as a verse). */
  kind: string;
  text: string;
  source: string;
  note: string;
  /** 0 the card's plain look, 1 pale green, 2 warm cream. */
  theme: 0 | 1 | 2;
}

export interface DailyReflectionPick {
  day: string;
  id: string;
}

export const OWN_SOURCE_TEXT = 'من إضافاتك';
export const THOUGHT_SOURCE_TEXT = `خاطرة من ${arabicName}`;

export const reflectionPlaceholder: Omit<Reflection, 'theme'> = Object.freeze({
  id: '',
  kind: 'thought',
  text: 'محتوى وقفة التأمل متوقف من اختياراتك.',
  source: 'إدارة وقفة التأمل',
  note: 'فعّل نصًا أو أضف محتوى لعرضه هنا.',
});

export function dailyReflectionKey(kind: string): string {
  return `${DAILY_REFLECTION_PREFIX}${kind}`;
}

// Picks whose write failed, by storage name, for as long as the page lives. Read before storage, so a
// pick that could not be stored still holds for the rest of the day.
const previewReflectionPicks = new Map<string, DailyReflectionPick>();

/** For tests: forget the picks held in memory. */
export function forgetReflectionPicks(): void {
  previewReflectionPicks.clear();
}

function readPick(storage: KeyValueStorage | null, name: string): DailyReflectionPick | null {
  const held = previewReflectionPicks.get(name);
  if (held) return held;
  const text = readStoredText(storage, name);
  const value = text === null ? undefined : parseJson(text);
  if (!isJsonObject(value)) return null;
  const day = own(value, 'day');
  const id = own(value, 'id');
  return typeof day === 'string' && typeof id === 'string' ? { day, id } : null;
}

function savePick(storage: KeyValueStorage | null, name: string, pick: DailyReflectionPick): void {
  try {
    if (!storage) throw new Error('no storage');
    storage.setItem(name, JSON.stringify(pick));
    previewReflectionPicks.delete(name);
  } catch {
    previewReflectionPicks.set(name, pick);
  }
}

export interface PickOptions {
  storage?: KeyValueStorage | null;
  random?: () => number;
}

/** The day's id among the candidates (none without candidates); a new pick is stored under the kind. */
export function pickDailyId(
  ids: readonly string[],
  day: string,
  kind: string,
  force = false,
  { storage = pageStorage(), random = Math.random }: PickOptions = {},
): string | undefined {
  if (ids.length === 0) return undefined;
  const name = dailyReflectionKey(kind);
  const last = readPick(storage, name);
  if (!force && last && last.day === day && ids.includes(last.id)) return last.id;
  const others = last ? ids.filter((id) => id !== last.id) : ids.slice();
  const candidates = others.length > 0 ? others : ids.slice();
  const index = Math.min(candidates.length - 1, Math.max(0, Math.floor(random() * candidates.length)));
  const id = candidates[index];
  savePick(storage, name, { day, id });
  return id;
}

export interface ReflectionConfig {
  timeZone: string;
  reflectionKind?: string;
  varyBackgrounds?: boolean;
}

function themeOfDay(day: string, vary: boolean): 0 | 1 | 2 {
  const date = parseDateKey(day);
  if (!vary || !date) return 0;
  const n = daysFromCivil(date.year, date.month, date.day);
  return (((n % 3) + 3) % 3) as 0 | 1 | 2;
}

/** The reflection of the local date of `now` in the configured zone. */
export function reflectionOfDay(
  now: number,
  config: ReflectionConfig,
  force = false,
  options: PickOptions = {},
): Reflection {
  const kind =
    config.reflectionKind === 'verse' || config.reflectionKind === 'thought' ? config.reflectionKind : 'mixed';
  const storage = options.storage === undefined ? pageStorage() : options.storage;
  const items = visibleContentItems('reflection', builtInReflections as readonly ContentItem[], storage).filter(
    (item) => kind === 'mixed' || item.group === kind,
  );
  const day = dateKeyInZone(now, config.timeZone);
  const theme = themeOfDay(day, config.varyBackgrounds !== false);
  const id = pickDailyId(
    items.map((item) => item.id),
    day,
    kind,
    force,
    { ...options, storage },
  );
  const item = items.find((candidate) => candidate.id === id);
  if (!item) return { ...reflectionPlaceholder, theme };
  return {
    id: item.id,
    kind: item.group,
    text: item.text,
    source: item.source ? item.source : item.custom ? OWN_SOURCE_TEXT : THOUGHT_SOURCE_TEXT,
    note: item.note ?? '',
    theme,
  };
}
