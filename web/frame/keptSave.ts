// A save of the user's keys that the pages announce: it asks the host first whether the profile keeps a
// write, writes, then waits until the host's keeper holds every write made so far. Only then is it a
// save; otherwise the caller shows its own failure text, and the keys the save touched get back the
// texts they had before it (unless a later write changed them meanwhile), so the page shows what the
// keeper holds and not what it refused.
import { confirmStorageKept, readStoredText, writesKept, type KeyValueStorage } from './storage';

function putBack(storage: KeyValueStorage, key: string, text: string | null) {
  try {
    if (text === null) storage.removeItem(key);
    else storage.setItem(key, text);
  } catch {
    // the save is reported as failed all the same
  }
}

/**
 * Runs `write` (true when the storage took it) as a kept save of `keys`; resolves true only once the
 * host has kept it.
 */
export async function saveKept(
  storage: KeyValueStorage | null,
  keys: readonly string[],
  write: () => boolean,
): Promise<boolean> {
  if (!storage || !(await confirmStorageKept())) return false;
  const before = keys.map((key) => readStoredText(storage, key));
  if (!write()) return false;
  const written = keys.map((key) => readStoredText(storage, key));
  if (await writesKept()) return true;
  keys.forEach((key, i) => {
    if (readStoredText(storage, key) === written[i] && written[i] !== before[i]) putBack(storage, key, before[i]);
  });
  return false;
}
