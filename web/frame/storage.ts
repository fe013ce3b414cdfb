// The one way the pages reach web storage, which all windows share. Reads never fail: an absent key, a
// storage the page may not use and a text that is not JSON all read as "nothing". Every caller
// validates the shape of what it reads; writes of the user's data go through `prayer/stored.ts`.

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The page's local storage, or null where the page may not use it. */
export function pageStorage(): KeyValueStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored text of a key; null when absent or when storage cannot be read. */
export function readStoredText(storage: Pick<Storage, 'getItem'> | null, key: string): string | null {
  if (!storage) return null;
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

function readJson(key: string, storage: Pick<Storage, 'getItem'> | null): unknown {
  const text = readStoredText(storage, key);
  if (text === null || text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/** The stored JSON value of `key`, or `fallback` when it is absent, empty, null or unreadable. */
export function readStoredJson(
  key: string,
  fallback: unknown,
  storage: Pick<Storage, 'getItem'> | null = pageStorage(),
): unknown {
  const value = readJson(key, storage);
  return value === null ? fallback : value;
}

/** The stored JSON value of `key`, or null. */
export function readStoredJsonOrNull(key: string, storage: Pick<Storage, 'getItem'> | null = pageStorage()): unknown {
  return readJson(key, storage);
}

/** Stores a value as JSON; false when storage refused it. */
export function writeStoredJson(
  key: string,
  value: unknown,
  storage: Pick<Storage, 'setItem'> | null = pageStorage(),
): boolean {
  if (!storage) return false;
  try {
    storage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** The page's session storage (per window, kept across reloads), or null where the page may not use it. */
export function pageSessionStorage(): KeyValueStorage | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

/** Stores a text; throws the storage's own error (a full quota, for one) when it refuses. */
export function storeTextOrThrow(key: string, text: string, storage: Pick<Storage, 'setItem'> | null = pageStorage()) {
  if (!storage) throw new Error('تعذّر الوصول إلى التخزين المحلي.');
  storage.setItem(key, text);
}
