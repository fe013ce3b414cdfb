// The user's content libraries: which built-in texts are hidden and which texts of their own were added,
// one library for the coaching texts and one for the daily reflections. Stored as JSON under
// "salvek.contentLibrary.<kind>"; everything read is checked and cut to the limits, so a damaged or
// oversized value never reaches a view.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../../frame/storage';
import { saveKept } from '../../frame/keptSave';
import { isJsonObject, own } from '../plain';
import { CONTENT_LIBRARY_PREFIX } from '../../frame/keys';

export type ContentKind = 'coaching' | 'reflection';

export interface ContentItem {
  /** "coach:<group>:<index>", "reflection:<number>" or "custom:<uuid>". */
  id: string;
  /** A coaching group, or "verse" / "thought" for reflections. */
  group: string;
  text: string;
  /** A verse's reference. */
  source?: string;
  /** A line shown under a reflection. */
  note?: string;
  /** Reflections only. */
  kind?: string;
  /** True on the user's own items once read back. */
  custom?: boolean;
}

export interface ContentLibrary {
  /** Ids of hidden items, built-in or the user's own. */
  disabled: string[];
  /** The user's own items. */
  custom: ContentItem[];
}

export const MAX_DISABLED_IDS = 1000;
export const MAX_CUSTOM_ITEMS = 100;
export const MAX_CONTENT_TEXT_LENGTH = 600;
export const CUSTOM_ID_PREFIX = 'custom:';

/** Dispatched on the window after a library was saved. */
export const CONTENT_CHANGED_EVENT = 'salvek-content-changed';

export function contentLibraryKey(kind: ContentKind): string {
  return `${CONTENT_LIBRARY_PREFIX}${kind}`;
}

// An id the reflection list no longer uses: a hidden "reflection:14" meant the item now numbered 13.
const renamedReflectionIds: Readonly<Record<string, string>> = Object.freeze({ 'reflection:14': 'reflection:13' });

function readDisabled(kind: ContentKind, value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((id): id is string => typeof id === 'string')
    .map((id) => (kind === 'reflection' ? (renamedReflectionIds[id] ?? id) : id))
    .slice(0, MAX_DISABLED_IDS);
}

function optionalText(value: unknown): value is string | undefined {
  return value === undefined || typeof value === 'string';
}

function readCustomItem(value: unknown): ContentItem | null {
  if (!isJsonObject(value)) return null;
  const id = own(value, 'id');
  const group = own(value, 'group');
  const text = own(value, 'text');
  const source = own(value, 'source');
  const note = own(value, 'note');
  const kind = own(value, 'kind');
  if (typeof id !== 'string' || !id.startsWith(CUSTOM_ID_PREFIX)) return null;
  if (typeof group !== 'string') return null;
  if (typeof text !== 'string' || text.trim() === '' || text.length > MAX_CONTENT_TEXT_LENGTH) return null;
  if (!optionalText(source) || !optionalText(note)) return null;
  const item: ContentItem = { id, group, text };
  if (source !== undefined) item.source = source;
  if (note !== undefined) item.note = note;
  if (typeof kind === 'string') item.kind = kind;
  item.custom = true;
  return item;
}

function readCustom(value: unknown): ContentItem[] {
  if (!Array.isArray(value)) return [];
  return value
    .map(readCustomItem)
    .filter((item): item is ContentItem => item !== null)
    .slice(0, MAX_CUSTOM_ITEMS);
}

/** The stored library of a kind; absent, unreadable or malformed parts read as empty. */
export function readContentLibrary(kind: ContentKind, storage: KeyValueStorage | null = pageStorage()): ContentLibrary {
  const value = readStoredJsonOrNull(contentLibraryKey(kind), storage);
  if (!isJsonObject(value)) return { disabled: [], custom: [] };
  return { disabled: readDisabled(kind, own(value, 'disabled')), custom: readCustom(own(value, 'custom')) };
}

/** The built-in items followed by the user's own, without the hidden ones, in that order. */
export function visibleContentItems(
  kind: ContentKind,
  builtIns: readonly ContentItem[],
  storage: KeyValueStorage | null = pageStorage(),
): ContentItem[] {
  const library = readContentLibrary(kind, storage);
  const hidden = new Set(library.disabled);
  return [...builtIns, ...library.custom].filter((item) => !hidden.has(item.id));
}

/**
 * Stores the library and, once the host has kept it, tells the page (the main window redraws on the
 * event). A write the storage refused or the host could not keep rejects, and the caller keeps its draft.
 */
export async function saveContentLibrary(
  kind: ContentKind,
  library: ContentLibrary,
  storage: KeyValueStorage | null = pageStorage(),
): Promise<void> {
  if (!storage) throw new Error('local storage is not available');
  const key = contentLibraryKey(kind);
  const text = JSON.stringify({ disabled: library.disabled, custom: library.custom });
  let refusal: unknown = null;
  const kept = await saveKept(storage, [key], () => {
    try {
      storage.setItem(key, text);
      return true;
    } catch (error) {
      refusal = error;
      return false;
    }
  });
  if (refusal !== null) throw refusal;
  if (!kept) throw new Error('the library could not be kept');
  globalThis.window?.dispatchEvent(new Event(CONTENT_CHANGED_EVENT));
}
