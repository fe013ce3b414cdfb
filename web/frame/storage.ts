// The one way the pages reach web storage, which all windows share. Reads never fail: an absent key, a
// storage the page may not use and a text that is not JSON all read as "nothing". Every caller
// validates the shape of what it reads; writes of the user's data go through `prayer/stored.ts`.
//
// The engine takes a write into memory at once and puts it on the disk later, without telling the page
// whether that worked; so in the desktop application the host watches the profile's file system. While
// it says the profile cannot keep a write, every write through `pageStorage()` is refused as a full
// storage refuses it, and the pages report their saves as failed. A write that went through is followed
// by one check of the host a moment later, and a save asks the host first (`confirmStorageKept`).
import { hostBridge, invokeCommand, isDesktopApp, type SalvekBridge } from './bridge';
import { STORAGE_STATE_EVENT } from './events';

export { STORAGE_STATE_EVENT };

export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The window event with which a page hears that the host's answer changed. */
export const STORAGE_KEPT_CHANGED_EVENT = 'salvek-storage-kept-changed';
/** How long after a write the host is asked once whether the profile still keeps writes. */
export const WRITE_CHECK_DELAY_MS = 1_000;

const REFUSED_TEXT = 'The profile cannot keep a write';

let kept = true;
// The bridge whose events this page hears (a page has one; tests put in others).
let listening: SalvekBridge | null = null;
let checkPending = false;
let gated: { of: Storage; storage: KeyValueStorage } | null = null;

/** Whether the host last said the profile keeps writes (always true outside the desktop application). */
export function storageKept(): boolean {
  return kept;
}

function setKept(value: boolean) {
  if (kept === value) return;
  kept = value;
  globalThis.dispatchEvent?.(new CustomEvent(STORAGE_KEPT_CHANGED_EVENT, { detail: value }));
}

function readWritable(reply: unknown): boolean | null {
  if (typeof reply !== 'object' || reply === null) return null;
  const writable = (reply as { writable?: unknown }).writable;
  return typeof writable === 'boolean' ? writable : null;
}

// The host sends its events to every page, which picks them by name: hearing them asks the host nothing.
function listenToHost() {
  const bridge = hostBridge();
  if (!bridge || listening === bridge) return;
  listening = bridge;
  bridge.onEvent((name, payloadJson) => {
    if (name !== STORAGE_STATE_EVENT) return;
    let payload: unknown;
    try {
      payload = JSON.parse(payloadJson);
    } catch {
      return;
    }
    const writable = readWritable(payload);
    if (writable !== null) setKept(writable);
  });
}

/**
 * Asks the host whether the profile keeps a write now; true outside the desktop application. A host that
 * cannot answer leaves the last answer standing.
 */
export async function confirmStorageKept(): Promise<boolean> {
  if (!isDesktopApp()) return true;
  listenToHost();
  try {
    const writable = readWritable(await invokeCommand('check_storage'));
    if (writable !== null) setKept(writable);
  } catch {
    // the write itself still reports what it can
  }
  return kept;
}

function checkAfterWrite() {
  if (checkPending || !isDesktopApp()) return;
  checkPending = true;
  globalThis.setTimeout(() => {
    checkPending = false;
    void confirmStorageKept();
  }, WRITE_CHECK_DELAY_MS);
}

// A page hears the host's answers from its first write on.
function refuseWhileNotKept() {
  listenToHost();
  if (!kept) throw new DOMException(REFUSED_TEXT, 'QuotaExceededError');
}

/** `storage` whose writes are refused while the host says the profile cannot keep them. */
export function gatedStorage(storage: Storage): KeyValueStorage {
  return {
    getItem: (key) => storage.getItem(key),
    setItem: (key, value) => {
      refuseWhileNotKept();
      storage.setItem(key, value);
      checkAfterWrite();
    },
    removeItem: (key) => {
      refuseWhileNotKept();
      storage.removeItem(key);
      checkAfterWrite();
    },
  };
}

/** The page's local storage (in the desktop application behind the host's word), or null where the page may not use it. */
export function pageStorage(): KeyValueStorage | null {
  let storage: Storage | null;
  try {
    storage = globalThis.localStorage ?? null;
  } catch {
    return null;
  }
  if (!storage) return null;
  // Outside the desktop application nobody watches the disk: the storage itself.
  if (!isDesktopApp()) return storage;
  if (gated?.of !== storage) gated = { of: storage, storage: gatedStorage(storage) };
  return gated.storage;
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
