// The shared readers of JSON values in local storage, which all windows share. They never fail and
// never check the value's shape: every caller validates what it reads.

function readJson(key: string): unknown {
  try {
    const text = globalThis.localStorage?.getItem(key);
    return JSON.parse(text === null || text === undefined || text === '' ? 'null' : text);
  } catch {
    return null;
  }
}

/** The stored JSON value of `key`, or `fallback` when it is absent, empty, null or unreadable. */
export function readStoredJson(key: string, fallback: unknown): unknown {
  const value = readJson(key);
  return value === null ? fallback : value;
}

/** The stored JSON value of `key`, or null. */
export function readStoredJsonOrNull(key: string): unknown {
  return readJson(key);
}
