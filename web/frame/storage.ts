// The one way the pages reach web storage, which all windows share. Reads never fail: an absent key, a
// storage the page may not use and a text that is not JSON all read as "nothing". Every caller
// validates the shape of what it reads; writes of the user's data go through `prayer/stored.ts`.
//
// The engine takes a write into memory at once and puts it on the disk later, without telling the page
// whether that worked; so in the desktop application the host watches the profile's file system. While
// it says the profile cannot keep a write, every write through `pageStorage()` is refused as a full
// storage refuses it, and the pages report their saves as failed. A write that went through is followed
// by one check of the host a moment later, and a save asks the host first (`confirmStorageKept`).
//
// The engine also puts what it took on the disk only about a minute later, and drops a store it cannot
// read. So in the desktop application the host's keeper holds the user's keys: every write of one is
// sent to it at once (`keep_stored_value`; the host keeps the writes of every window in the order they
// were made), a save is announced only once the keeper has it (`writesKept`), and at the session's first
// page start `restoreKeptStorage` makes web storage hold what the keeper holds.
import { hostBridge, invokeCommand, isDesktopApp, type SalvekBridge } from './bridge';
import { STORAGE_STATE_EVENT } from './events';
import {
  LAST_CHECKPOINT_ERROR_KEY,
  LAST_FINAL_FOCUS_ERROR_KEY,
  LAST_REMINDER_WINDOW_ERROR_KEY,
  LAST_RUNTIME_SCHEDULE_ERROR_KEY,
  NATIVE_DEMO_ACTIVE_KEY,
  STRICT_ATTENTION_TEST_KEY,
  STRICT_PREVIEW_KEY,
} from './keys';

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

// Flags of one moment and the last errors' notes: nothing the user saved.
const NOT_KEPT_KEYS: ReadonlySet<string> = new Set([
  LAST_RUNTIME_SCHEDULE_ERROR_KEY,
  LAST_FINAL_FOCUS_ERROR_KEY,
  LAST_REMINDER_WINDOW_ERROR_KEY,
  LAST_CHECKPOINT_ERROR_KEY,
  STRICT_PREVIEW_KEY,
  NATIVE_DEMO_ACTIVE_KEY,
  STRICT_ATTENTION_TEST_KEY,
]);

/** Whether the host keeps its own copy of the key: every key of the program's but the moment's flags. */
export function isKeptKey(key: string): boolean {
  return key.startsWith('salvek.') && key.length <= 120 && !NOT_KEPT_KEYS.has(key);
}

/** The digest the host compares: "<UTF-8 bytes>:<FNV-1a of them, 8 hex digits>". */
export function keptDigest(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193);
  return `${bytes.length}:${(hash >>> 0).toString(16).padStart(8, '0')}`;
}

// Per key, the last write sent to the keeper: its outcome is the key's.
const lastSent = new Map<string, Promise<boolean>>();
const pendingKeeps = new Set<Promise<boolean>>();
// Keys whose last write the keeper could not keep: it holds an older text of them.
const notKept = new Set<string>();

/** From this length on, a text the keeper is known to hold is changed by sending the change alone. */
export const CHANGE_FROM_LENGTH = 64 * 1024;
// Per key, a large text the keeper holds and its version there (the host's word, or its answer).
const keptLarge = new Map<string, { text: string; version: number }>();

const isHighHalf = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowHalf = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/**
 * The one stretch in which `after` differs from `before`, in UTF-16 code units, never inside a pair.
 * The shared start and end are found by halving over slices, which the engine compares whole: a loop
 * over the characters of a text of ten years of records takes some 50 ms, this about one.
 */
export function changeBetween(before: string, after: string): { at: number; remove: number; insert: string } {
  const most = Math.min(before.length, after.length);
  let low = 0;
  let high = most;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (before.slice(0, mid) === after.slice(0, mid)) low = mid;
    else high = mid - 1;
  }
  let at = low;
  if (at > 0 && isHighHalf(before.charCodeAt(at - 1))) at -= 1;
  low = 0;
  high = most - at;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (before.slice(before.length - mid) === after.slice(after.length - mid)) low = mid;
    else high = mid - 1;
  }
  let same = low;
  if (same > 0 && isLowHalf(before.charCodeAt(before.length - same))) same -= 1;
  return { at, remove: before.length - at - same, insert: after.slice(at, after.length - same) };
}

function readVersion(reply: unknown): number | null {
  const version = (reply as { version?: unknown } | null)?.version;
  return typeof version === 'number' && Number.isSafeInteger(version) ? version : null;
}

// A large text over one the keeper holds goes as its change; refused (the keeper's text moved on), whole.
function sendKeep(key: string, text: string | null, before: string | null): Promise<unknown> {
  const base = keptLarge.get(key);
  if (text === null || text.length < CHANGE_FROM_LENGTH || !base || before !== base.text) {
    return invokeCommand('keep_stored_value', { key, text });
  }
  const change = changeBetween(before, text);
  return invokeCommand('keep_stored_change', { key, version: base.version, ...change }).catch(() =>
    invokeCommand('keep_stored_value', { key, text }),
  );
}

// Sent at once: the host keeps the writes of every window in the order it gets them, which is the
// order the pages made them (they share one renderer), so a later write is never overtaken.
function keepOnHost(key: string, text: string | null, before: string | null = null) {
  const sent: Promise<boolean> = sendKeep(key, text, before).then(
    (reply) => {
      if (lastSent.get(key) !== sent) return true;
      notKept.delete(key);
      const version = readVersion(reply);
      if (text !== null && text.length >= CHANGE_FROM_LENGTH && version !== null) keptLarge.set(key, { text, version });
      else keptLarge.delete(key);
      return true;
    },
    () => {
      if (lastSent.get(key) !== sent) return false;
      notKept.add(key);
      keptLarge.delete(key);
      return false;
    },
  );
  lastSent.set(key, sent);
  pendingKeeps.add(sent);
  void sent.finally(() => {
    pendingKeeps.delete(sent);
    if (lastSent.get(key) === sent) lastSent.delete(key);
  });
}

/**
 * Resolves once every write made so far has reached the host: false while the host's copy of a key
 * misses its last write (the save then reports its failure; each call sends such keys again).
 * Always true outside the desktop application.
 */
export async function writesKept(): Promise<boolean> {
  if (!isDesktopApp()) return true;
  // A key the keeper missed is sent again with its text now.
  for (const key of notKept) {
    if (lastSent.has(key)) continue;
    try {
      keepOnHost(key, globalThis.localStorage.getItem(key));
    } catch {
      // a storage the page may not use: the failure stands
    }
  }
  await Promise.all([...pendingKeeps]);
  return notKept.size === 0;
}

// After a write of `key` over `before`; nothing when the storage held that text already (whoever wrote it
// sent it).
function writeThrough(key: string, text: string | null, before: string | null) {
  if (!isKeptKey(key)) return;
  if (before === text && !notKept.has(key)) return;
  keepOnHost(key, text, before);
}

/** `storage` whose writes are refused while the host says the profile cannot keep them. */
export function gatedStorage(storage: Storage): KeyValueStorage {
  return {
    getItem: (key) => storage.getItem(key),
    setItem: (key, value) => {
      refuseWhileNotKept();
      const before = storage.getItem(key);
      storage.setItem(key, value);
      writeThrough(key, value, before);
      checkAfterWrite();
    },
    removeItem: (key) => {
      refuseWhileNotKept();
      const before = storage.getItem(key);
      storage.removeItem(key);
      writeThrough(key, null, before);
      checkAfterWrite();
    },
  };
}

/** What the main window tells the user once after a start that needed the host's copy. */
export interface KeptNotice {
  restored: boolean;
  setAside: string | null;
}

let keptNotice: KeptNotice | null = null;

/** The notice of this page's start, or null. */
export function keptStorageNotice(): KeptNotice | null {
  return keptNotice;
}

/** How often a page's start asks again while another page is being brought in line. */
export const RESTORE_RETRY_MS = 50;
// The host gives a page that is being brought in line 10 s before another takes over; a little more.
const RESTORE_WAIT_MS = 12_000;

interface Restore {
  put: Record<string, string>;
  remove: string[];
  seed: string[];
  versions: Record<string, number>;
  wait: boolean;
}

function readRestore(reply: unknown): Restore | null {
  if (typeof reply !== 'object' || reply === null) return null;
  const { put, remove, seed, notice, wait, versions } = reply as Record<string, unknown>;
  if (typeof put !== 'object' || put === null || Object.values(put).some((v) => typeof v !== 'string')) return null;
  const texts = (list: unknown) => Array.isArray(list) && list.every((k) => typeof k === 'string');
  if (!texts(remove) || !texts(seed)) return null;
  if (typeof notice === 'object' && notice !== null) {
    const { restored, setAside } = notice as Record<string, unknown>;
    keptNotice = { restored: restored === true, setAside: typeof setAside === 'string' ? setAside : null };
  }
  const known: Record<string, number> = {};
  if (typeof versions === 'object' && versions !== null) {
    for (const [key, version] of Object.entries(versions)) {
      if (typeof version === 'number' && Number.isSafeInteger(version)) known[key] = version;
    }
  }
  return {
    put: put as Record<string, string>,
    remove: remove as string[],
    seed: seed as string[],
    versions: known,
    wait: wait === true,
  };
}

async function askRestore(held: Record<string, string>): Promise<Restore | null> {
  const end = performance.now() + RESTORE_WAIT_MS;
  for (;;) {
    const restore = readRestore(await invokeCommand('restore_stored_values', { held }));
    if (!restore?.wait || performance.now() > end) return restore?.wait ? null : restore;
    await new Promise((resolve) => globalThis.setTimeout(resolve, RESTORE_RETRY_MS));
  }
}

/**
 * At a page's start, before its view reads anything. The session's first page makes web storage hold
 * what the keeper holds (the keeper's values and removals win; keys it never held are written through)
 * and then tells the host it is done; a page that starts meanwhile waits for that, and later pages find
 * the store in line. Does nothing outside the desktop application.
 */
export async function restoreKeptStorage(): Promise<void> {
  if (!isDesktopApp()) return;
  let storage: Storage;
  try {
    storage = globalThis.localStorage;
  } catch {
    return;
  }
  const held: Record<string, string> = {};
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key === null || !isKeptKey(key)) continue;
    const text = storage.getItem(key);
    if (text !== null) held[key] = keptDigest(text);
  }
  let restore: Restore | null;
  try {
    restore = await askRestore(held);
  } catch {
    return;
  }
  if (!restore) return;
  const notPut = new Set<string>();
  for (const [key, text] of Object.entries(restore.put)) {
    try {
      storage.setItem(key, text);
    } catch {
      // the store is full: the view reads the older text, and the keeper still holds the kept one
      notPut.add(key);
    }
  }
  for (const [key, version] of Object.entries(restore.versions)) {
    const text = storage.getItem(key);
    if (!notPut.has(key) && text !== null) keptLarge.set(key, { text, version });
  }
  for (const key of restore.remove) storage.removeItem(key);
  for (const key of restore.seed) keepOnHost(key, storage.getItem(key));
  // The page is in line (the host heeds this from the page it was bringing in line only). The seeds
  // reach the host before this word, so a new keeper is whole once it has it.
  void invokeCommand('restore_stored_values', { held: {}, applied: true }).catch(() => undefined);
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
