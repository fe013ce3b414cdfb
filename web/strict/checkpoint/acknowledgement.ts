// The one answer record of the ring checkpoint ("salvek.ringAcknowledgement"), overwritten by every answer.
// A countdown counts as answered when the record's `key` equals its start; nothing else of it is checked.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../../frame/storage';
import { saveKept } from '../../frame/keptSave';
import { isJsonObject, own } from '../../prayer/plain';
import { RING_ACKNOWLEDGEMENT_KEY } from '../../frame/keys';

export type AcknowledgementKind = 'going' | 'emergency';

export interface RingAcknowledgement {
  /** The `start` of the countdown answered. */
  key: unknown;
  kind: unknown;
  at: unknown;
}

export function readRingAcknowledgement(storage: KeyValueStorage | null = pageStorage()): RingAcknowledgement | null {
  const value = readStoredJsonOrNull(RING_ACKNOWLEDGEMENT_KEY, storage);
  if (!isJsonObject(value)) return null;
  return { key: own(value, 'key'), kind: own(value, 'kind'), at: own(value, 'at') };
}

/** The key of the stored answer, or undefined without one. */
export function acknowledgedKey(storage: KeyValueStorage | null = pageStorage()): unknown {
  return readRingAcknowledgement(storage)?.key;
}

/** Stores an answer; rejects when storage refuses it or the host cannot keep it. */
export async function writeRingAcknowledgement(
  answer: { key: number; kind: AcknowledgementKind; at: number },
  storage: KeyValueStorage | null = pageStorage(),
): Promise<void> {
  if (!storage) throw new Error('local storage is not available');
  const written = await saveKept(storage, [RING_ACKNOWLEDGEMENT_KEY], () => {
    storage.setItem(RING_ACKNOWLEDGEMENT_KEY, JSON.stringify(answer));
    return true;
  });
  if (!written) throw new Error('the answer could not be kept');
}

export { RING_ACKNOWLEDGEMENT_KEY };
