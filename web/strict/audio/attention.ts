// The main window turns every "strict-attention" of a widget or the checkpoint into the attention tone
// (the other windows play nothing, so one moment sounds once), unless the user muted the tones.
import { useEffect } from 'react';

import { isDesktopApp, type Unlisten } from '../../frame/bridge';
import { listenEvent } from '../../frame/loaders';
import { readStoredJson } from '../../frame/storage';
import { isJsonObject, own } from '../../prayer/plain';
import { playAttentionTone, resumeAudio } from './tones';
import { MUTED_KEY } from '../../frame/keys';

export const STRICT_ATTENTION_EVENT = 'strict-attention';
export const ATTENTION_TONE_FAILED_TEXT = 'تعذر صوت التنبيه؛ جرّب الاستماع للنغمة أولًا.';

export interface StrictAttention {
  kind: string;
  strength: string;
}

/** Plays the tone of one attention event; rejects when the tone cannot play. */
export async function soundStrictAttention(payload: unknown): Promise<void> {
  if (readStoredJson(MUTED_KEY, false) === true) return;
  const kind = isJsonObject(payload) ? own(payload, 'kind') : undefined;
  const strength = isJsonObject(payload) ? own(payload, 'strength') : undefined;
  await playAttentionTone(
    typeof kind === 'string' ? kind : 'entry',
    typeof strength === 'string' ? strength : 'gentle',
  );
}

const ignoreFailure = (): void => undefined;

/**
 * Listens to "strict-attention" (inside the desktop shell only) and sounds each; a failed tone is handed
 * to `onFailure`. Returns the removal.
 */
export function listenStrictAttention(onFailure: (text: string) => void = ignoreFailure): () => void {
  if (!isDesktopApp()) return () => undefined;
  let closed = false;
  let unlisten: Unlisten | null = null;
  listenEvent(STRICT_ATTENTION_EVENT, (event) => {
    soundStrictAttention(event.payload).catch(() => onFailure(ATTENTION_TONE_FAILED_TEXT));
  })
    .then((remove) => {
      if (closed) remove();
      else unlisten = remove;
    })
    .catch(() => onFailure(ATTENTION_TONE_FAILED_TEXT));
  // a first press or key lets the engine run audio where it asks for a gesture
  const unlock = () => void resumeAudio().catch(() => undefined);
  window.addEventListener('pointerdown', unlock, { once: true });
  window.addEventListener('keydown', unlock, { once: true });
  return () => {
    closed = true;
    unlisten?.();
    window.removeEventListener('pointerdown', unlock);
    window.removeEventListener('keydown', unlock);
  };
}

/** `listenStrictAttention` while the main window's root is mounted. */
export function useStrictAttention(onFailure: (text: string) => void = ignoreFailure): void {
  useEffect(() => listenStrictAttention(onFailure), [onFailure]);
}

export { MUTED_KEY };
