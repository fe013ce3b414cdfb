// Writing the user's data to web storage. A group of keys is written in one attempt: when any
// write fails (the quota, a storage the page may not use), every key already written in that
// attempt gets its previous text back, so the stored data never ends up half new, half old.
//
// Values that a reader has to refuse are never destroyed by the next write: before a key whose
// stored text cannot be read is overwritten, that text is set aside under a backup key. A backup
// key holds a JSON array of such texts, oldest first, each kept once.

import { readStoredText, type KeyValueStorage } from '../frame/storage';
import { parseJson } from './plain';
import { REFUSED_CONFIG_BACKUP_KEY, UNREADABLE_PRAYERS_BACKUP_KEY, UNREADABLE_PLACES_BACKUP_KEY } from '../frame/keys';

/** One write of a group: the key's new text, or null to remove the key. */
export interface StoredWrite {
  key: string;
  text: string | null;
}

export type WriteOutcome = { ok: true } | { ok: false; message: string };

/**
 * Writes every entry in order. On the first failure the keys touched so far are put back to
 * their previous texts (or removed when they had none) and false is returned.
 */
export function writeStoredTexts(storage: KeyValueStorage | null, writes: readonly StoredWrite[]): boolean {
  if (!storage) return false;
  const previous: Array<[string, string | null]> = [];
  try {
    for (const write of writes) {
      previous.push([write.key, storage.getItem(write.key)]);
      if (write.text === null) storage.removeItem(write.key);
      else storage.setItem(write.key, write.text);
    }
    return true;
  } catch {
    for (const [key, text] of previous.reverse()) {
      try {
        if (text === null) storage.removeItem(key);
        else storage.setItem(key, text);
      } catch {
        // Nothing more can be done; the failure is reported to the caller.
      }
    }
    return false;
  }
}

/** The texts set aside under a backup key, oldest first. */
export function readSetAside(storage: KeyValueStorage | null, backupKey: string): string[] {
  const stored = readStoredText(storage, backupKey);
  if (stored === null || stored === '') return [];
  const parsed = parseJson(stored);
  if (Array.isArray(parsed) && parsed.every((item) => typeof item === 'string')) return parsed as string[];
  // Not written by us: keep the whole text as one entry rather than losing it.
  return [stored];
}

/** The write that adds the text to a backup key, or null when it is kept there already. */
export function setAsideWrite(storage: KeyValueStorage | null, backupKey: string, text: string): StoredWrite | null {
  const kept = readSetAside(storage, backupKey);
  if (kept.includes(text)) return null;
  return { key: backupKey, text: JSON.stringify([...kept, text]) };
}

// Per key, the last text written through `guardedWrites` (a text the program itself made, which every
// reader takes whole): a later write over that same text need not read it again, which at ten years of
// records is most of a save's time.
const soundTexts = new Map<string, string>();

/**
 * The writes that replace a key's stored text: first, when the current text is one a reader
 * would refuse or partly drop, that text goes to the backup key.
 */
export function guardedWrites(
  storage: KeyValueStorage | null,
  key: string,
  text: string | null,
  backupKey: string,
  losesData: (storedText: string) => boolean,
): StoredWrite[] {
  const writes: StoredWrite[] = [];
  const current = readStoredText(storage, key);
  if (current !== null && current !== text && current !== soundTexts.get(key) && losesData(current)) {
    const backup = setAsideWrite(storage, backupKey, current);
    if (backup) writes.push(backup);
  }
  if (text === null) soundTexts.delete(key);
  else soundTexts.set(key, text);
  writes.push({ key, text });
  return writes;
}

export { REFUSED_CONFIG_BACKUP_KEY, UNREADABLE_PRAYERS_BACKUP_KEY, UNREADABLE_PLACES_BACKUP_KEY };
