// The personal audio library: the user's own tracks in the page storage's IndexedDB, one of which is
// chosen ("salvek.audioSelection", plain text). Each operation opens the database, runs one request in
// one transaction and closes the database when the transaction ends.

export const AUDIO_DB_NAME = 'salvek-personal-audio';
export const AUDIO_DB_VERSION = 1;
export const AUDIO_STORE = 'tracks';
export const AUDIO_SELECTION_KEY = 'salvek.audioSelection';
export const MAX_AUDIO_BYTES = 30 * 1024 * 1024;

export const NOT_AUDIO_TEXT = 'اختر ملفًا صوتيًا.';
export const AUDIO_SIZE_TEXT = 'اختر ملفًا غير فارغ لا يتجاوز ٣٠ ميجابايت.';
export const AUDIO_SAVE_FAILED_TEXT = 'تعذر حفظ الصوت';

const audioExtensions = ['.mp3', '.wav', '.ogg', '.m4a', '.aac', '.flac'];

export interface AudioTrack {
  id: string;
  name: string;
  blob: Blob;
}

/** Refuses a file that is neither of an audio type nor named like one, and an empty or too large one. */
export function validateAudioFile(file: Pick<File, 'name' | 'type' | 'size'>): void {
  const name = file.name.toLowerCase();
  if (!file.type.startsWith('audio/') && !audioExtensions.some((ext) => name.endsWith(ext))) {
    throw new Error(NOT_AUDIO_TEXT);
  }
  if (file.size === 0 || file.size > MAX_AUDIO_BYTES) throw new Error(AUDIO_SIZE_TEXT);
}

function asError(error: DOMException | null | undefined, fallback: string): Error {
  return error ? new Error(error.message || error.name) : new Error(fallback);
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(AUDIO_DB_NAME, AUDIO_DB_VERSION);
    } catch (error) {
      reject(error instanceof Error ? error : new Error(String(error)));
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(AUDIO_STORE)) db.createObjectStore(AUDIO_STORE, { keyPath: 'id' });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(asError(request.error, AUDIO_SAVE_FAILED_TEXT));
    request.onblocked = () => reject(new Error(AUDIO_SAVE_FAILED_TEXT));
  });
}

/** One request in one transaction; settles when the transaction completes or fails. */
async function withStore<T>(mode: IDBTransactionMode, run: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await openDatabase();
  return new Promise<T>((resolve, reject) => {
    let result: T;
    let transaction: IDBTransaction;
    try {
      transaction = db.transaction(AUDIO_STORE, mode);
      const request = run(transaction.objectStore(AUDIO_STORE));
      request.onsuccess = () => {
        result = request.result;
      };
    } catch (error) {
      db.close();
      reject(error instanceof Error ? error : new Error(String(error)));
      return;
    }
    transaction.oncomplete = () => {
      db.close();
      resolve(result);
    };
    const fail = () => {
      db.close();
      reject(asError(transaction.error, AUDIO_SAVE_FAILED_TEXT));
    };
    transaction.onerror = fail;
    transaction.onabort = fail;
  });
}

export function listAudioTracks(): Promise<AudioTrack[]> {
  return withStore('readonly', (store) => store.getAll() as IDBRequest<AudioTrack[]>);
}

export async function getAudioTrack(id: string): Promise<AudioTrack | undefined> {
  return withStore('readonly', (store) => store.get(id) as IDBRequest<AudioTrack | undefined>);
}

export async function deleteAudioTrack(id: string): Promise<void> {
  await withStore('readwrite', (store) => store.delete(id));
}

/** How long the engine may take to read a file's header before the file counts as unreadable. */
const PROBE_TIMEOUT_MS = 15_000;

/**
 * Resolves when the page's engine can read the file as audio (its header and duration); fails with the
 * not-audio text for a damaged file or one in a format the engine cannot play.
 */
export function checkAudioPlayable(blob: Blob): Promise<void> {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(blob);
    const audio = new Audio();
    const finish = (playable: boolean) => {
      clearTimeout(timer);
      audio.onloadedmetadata = null;
      audio.onerror = null;
      audio.removeAttribute('src');
      audio.load();
      URL.revokeObjectURL(url);
      if (playable) resolve();
      else reject(new Error(NOT_AUDIO_TEXT));
    };
    const timer = setTimeout(() => finish(false), PROBE_TIMEOUT_MS);
    audio.preload = 'metadata';
    audio.onloadedmetadata = () => finish(Number.isFinite(audio.duration) && audio.duration > 0);
    audio.onerror = () => finish(false);
    audio.src = url;
  });
}

/** Checks the file (its name, type and size, then that it reads as audio), then stores it under a new id. */
export async function addAudioTrack(file: File): Promise<AudioTrack> {
  validateAudioFile(file);
  await checkAudioPlayable(file);
  const track: AudioTrack = { id: crypto.randomUUID(), name: file.name, blob: file };
  await withStore('readwrite', (store) => store.put(track));
  return track;
}

/** The chosen track's id, or null. */
export function readAudioSelection(
  storage: Pick<Storage, 'getItem'> | null = globalThis.localStorage ?? null,
): string | null {
  try {
    const id = storage?.getItem(AUDIO_SELECTION_KEY) ?? null;
    return id === '' ? null : id;
  } catch {
    return null;
  }
}
