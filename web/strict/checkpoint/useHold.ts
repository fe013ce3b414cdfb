// The press-and-hold of the checkpoint's button and of the go button: a pointer press (captured by the
// button) or Space or Enter (not a key repeat) starts it; the fill follows the monotonic clock on every
// frame; releasing, losing the capture or the focus, the window's blur and a visibility change cancel it.
import {
  useCallback,
  useEffect,
  useEffectEvent,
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

export function useHold({ enabled, onStart, onComplete, onInterrupt }: HoldOptions): Hold {
  const [holdStart, setHoldStart] = useState<number | null>(null);
  const [progress, setProgress] = useState(0);
  const holding = holdStart !== null;

  const cancel = useCallback(() => {
    setHoldStart(null);
    setProgress(0);
  }, []);

  const begin = () => {
    if (!enabled || holding) return;
    setHoldStart(performance.now());
    setProgress(0);
    onStart?.();
  };

  const complete = useEffectEvent(() => onComplete());
  const interrupt = useEffectEvent(() => onInterrupt?.());

  useEffect(() => {
    if (holdStart === null) return;
    let frame = 0;
    const step = () => {
      const p = holdProgress(holdStart, performance.now());
      setProgress(p);
      if (p >= 1) {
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
    };
  }, [cancel]);

  // A release after the fill is complete finds no hold and leaves the progress to the caller.
  const release = () => {
    if (holding) cancel();
  };

  return {
    progress,
    holding,
    cancel,
    handlers: {
      onPointerDown: (event) => {
        if (event.button !== 0 || !enabled || holding) return;
        try {
          event.currentTarget.setPointerCapture(event.pointerId);
        } catch {
          // a synthetic press has no pointer to capture
        }
        begin();
      },
      onPointerUp: release,
      onPointerCancel: release,
      onLostPointerCapture: release,
      onKeyDown: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        if (!event.repeat) begin();
      },
      onKeyUp: (event) => {
        if (!isHoldKey(event)) return;
        event.preventDefault();
        release();
      },
      onBlur: () => release(),
    },
  };
}
