// The press-and-hold of the checkpoint's button and of the go button: a pointer press (captured by the
// button) or Space or Enter (not a key repeat) starts it; the fill follows the monotonic clock on every
// frame; releasing, losing the capture or the focus, the window's blur and a visibility change cancel it.
//
// On X11 the engine delivers a held key's auto-repeat partly as release-and-press pairs a millisecond
// apart, neither marked as a repeat. A key release therefore cancels only when no press of the same key
// follows within `KEY_RELEASE_GRACE_MS`; a hold does not complete while such a release is undecided.
import {
  useCallback,
  useEffect,
  useEffectEvent,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type PointerEvent,
} from 'react';

import { holdProgress } from './checkpoint';

export interface HoldOptions {
  /** Whether a hold may start now. */
  enabled: boolean;
  /** Called when a hold starts. */
  onStart?: () => void;
  /** Called once when a hold reaches 1; the hold has ended, its progress stays at 1 until reset. */
  onComplete: () => void;
  /** Called on the window's blur and on a visibility change, after the hold is cancelled. */
  onInterrupt?: () => void;
}

export interface Hold {
  progress: number;
  holding: boolean;
  /** Ends any hold and puts the fill back to 0. */
  cancel: () => void;
  handlers: {
    onPointerDown: (event: PointerEvent<HTMLElement>) => void;
    onPointerUp: () => void;
    onPointerCancel: () => void;
    onLostPointerCapture: () => void;
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
    onKeyUp: (event: KeyboardEvent<HTMLElement>) => void;
    onBlur: (event: FocusEvent<HTMLElement>) => void;
  };
}

const isHoldKey = (event: KeyboardEvent) => event.key === ' ' || event.key === 'Enter';

/** A press of the released key within this time continues the hold. */
export const KEY_RELEASE_GRACE_MS = 60;

export function useHold({ enabled, onStart, onComplete, onInterrupt }: HoldOptions): Hold {
  const [holdStart, setHoldStart] = useState<number | null>(null);
  const [progress, setProgress] = useState(0);
  const holding = holdStart !== null;
  /** The running hold's start, at once (state follows at the next render). */
  const active = useRef<number | null>(null);
  /** The key whose release waits for its grace, with its timer. */
  const release = useRef<{ key: string; timer: ReturnType<typeof setTimeout> } | null>(null);

  const dropRelease = useCallback(() => {
    if (release.current) clearTimeout(release.current.timer);
    release.current = null;
  }, []);

  const cancel = useCallback(() => {
    dropRelease();
    active.current = null;
    setHoldStart(null);
    setProgress(0);
  }, [dropRelease]);

  const begin = () => {
    if (!enabled || active.current !== null) return;
    const now = performance.now();
    active.current = now;
    setHoldStart(now);
    setProgress(0);
    onStart?.();
  };

  const complete = useEffectEvent(() => onComplete());
  const interrupt = useEffectEvent(() => onInterrupt?.());

  useEffect(() => {
    if (holdStart === null) return;
    let frame = 0;
    const step = () => {
      if (active.current !== holdStart) return; // cancelled since this frame was asked for
      const p = holdProgress(holdStart, performance.now());
      setProgress(p);
      if (p >= 1 && release.current === null) {
        active.current = null;
        setHoldStart(null);
        complete();
        return;
      }
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [holdStart]);

  useEffect(() => {
    const stop = () => {
      cancel();
      interrupt();
    };
    window.addEventListener('blur', stop);
    document.addEventListener('visibilitychange', stop);
    return () => {
      window.removeEventListener('blur', stop);
      document.removeEventListener('visibilitychange', stop);
      dropRelease();
    };
  }, [cancel, dropRelease]);

  // A release after the fill is complete finds no hold and leaves the progress to the caller.
  const end = () => {
    if (active.current !== null) cancel();
  };

  return {
    progress,
    holding,
    cancel,
    handlers: {
      onPointerDown: (event) => {
        if (event.button !== 0 || !enabled || active.current !== null) return;
        try {
          event.currentTarget.setPointerCapture(event.pointerId);
        } catch {
          // a synthetic press has no pointer to capture
        }
        begin();
      },
      onPointerUp: end,
      onPointerCancel: end,
      onLostPointerCapture: end,
      onKeyDown: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        if (release.current?.key === event.key) {
          dropRelease(); // the key is still held: an auto-repeat pair
          return;
        }
        if (!event.repeat) begin();
      },
      onKeyUp: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        if (active.current === null) return;
        dropRelease();
        release.current = { key: event.key, timer: setTimeout(cancel, KEY_RELEASE_GRACE_MS) };
      },
      onBlur: () => end(),
    },
  };
}
