// A page clock for a window that sits hidden most of the day. It keeps ticking while the document is
// hidden, so every effect that hangs on the time still happens on time, but a hidden page commits a new
// render only when what it derives from the time changes: the page gives a key of an instant (its minute,
// the boundaries crossed...), and a tick whose key equals the key of the instant on screen is dropped. A
// visible page takes every tick. Explicit refreshes (focus, the document shown again, a host event, the
// host's word that the wall clock was set or the machine resumed) always commit.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  alignedWakes,
  everyAligned,
  HIDDEN_WAKE_CAP_MS,
  IDLE_WAKE_CAP_MS,
  type AlignedWakes,
  type TickTimers,
} from './ticks';
import { onWallClockChanged } from './wallClock';

/**
 * What a page derives from an instant; equal keys render the same while hidden. `hidden` says whether
 * the document is hidden: a hidden page may leave out of its key what only its view shows (the minute).
 */
export type ClockKey = (instant: number, hidden: boolean) => string;

/** The first instant after `instant` at which the page's key can differ from its key at `instant`. */
export type ClockKeyChange = (instant: number, hidden: boolean) => number;

// Until the page gives its key every tick commits.
const everyInstant: ClockKey = (instant) => String(instant);

export interface PageClock {
  /** The instant of the last committed render. */
  now: number;
  /** Sets the clock to the current time and renders. */
  refresh(): void;
  /** Sets the clock to an instant and renders. */
  show(instant: number): void;
  /**
   * The page's key for hidden ticks; a new function whenever what it reads changes. With `evenVisible`
   * it holds for visible ticks too (a page that shows nothing that counts the seconds just now). With
   * `changesAt` the clock sleeps through the ticks that cannot change the key.
   */
  keyBy(key: ClockKey, evenVisible?: boolean, changesAt?: ClockKeyChange): void;
}

/**
 * Decides the ticks of a page clock: `commits(hidden, instant)` says whether a tick at `instant` must
 * render, `shown(instant)` records the instant put on screen, `wakeAt(hidden, instant)` is the first
 * instant after `instant` at which a tick can commit (-Infinity: the next tick can). The key of the shown
 * instant is kept until the key function or the shown instant changes, so a hidden tick computes one key.
 */
export function clockGate(): {
  commits(hidden: boolean, instant: number): boolean;
  shown(instant: number): void;
  keyBy(key: ClockKey, evenVisible?: boolean, changesAt?: ClockKeyChange): void;
  wakeAt(hidden: boolean, instant: number): number;
} {
  let key = everyInstant;
  let keyVisible = false;
  let keyChange: ClockKeyChange | null = null;
  let onScreen = Number.NaN;
  let kept: { key: ClockKey; instant: number; hidden: boolean; value: string } | null = null;
  const commits = (hidden: boolean, instant: number) => {
    if (!hidden && !keyVisible) return true;
    if (!kept || kept.key !== key || kept.instant !== onScreen || kept.hidden !== hidden) {
      kept = { key, instant: onScreen, hidden, value: key(onScreen, hidden) };
    }
    return key(instant, hidden) !== kept.value;
  };
  return {
    commits,
    shown(instant) {
      onScreen = instant;
    },
    keyBy(next, evenVisible = false, changesAt) {
      key = next;
      keyVisible = evenVisible;
      keyChange = changesAt ?? null;
    },
    wakeAt(hidden, instant) {
      if (!keyChange || commits(hidden, instant)) return -Infinity;
      return keyChange(instant, hidden);
    },
  };
}

const documentHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/**
 * The step of the time a page's clock key counts: the minute while its document shows, a quarter hour
 * while hidden (a hidden page shows no time, and the date still turns with a quarter hour in every zone,
 * whose offsets are all whole quarter hours).
 */
export const clockKeyStepMs = (hidden: boolean): number => (hidden ? 15 * 60_000 : 60_000);

/** The wake cap of a page's clocks: IDLE_WAKE_CAP_MS while its document shows, HIDDEN_WAKE_CAP_MS while hidden. */
export const pageWakeCap = (): number => (documentHidden() ? HIDDEN_WAKE_CAP_MS : IDLE_WAKE_CAP_MS);

/**
 * A clock ticking every `periodMs` on the wall clock's grid (see everyAligned); while the document is
 * hidden a tick commits only when the page's key differs between the new instant and the shown one.
 */
export function usePageClock(periodMs: number): PageClock {
  const [gate] = useState(clockGate);
  const [now, setNow] = useState(() => {
    const instant = Date.now();
    gate.shown(instant);
    return instant;
  });
  const show = useCallback(
    (instant: number) => {
      gate.shown(instant);
      setNow(instant);
    },
    [gate],
  );
  const wakes = useRef<AlignedWakes | null>(null);
  // (and the next tick is aimed at anew: a refresh comes with a host event, a focus or a showing, which
  // may follow a resume the timers slept through)
  const refresh = useCallback(() => {
    show(Date.now());
    wakes.current?.rearm();
  }, [show]);
  const keyBy = useCallback(
    (key: ClockKey, evenVisible?: boolean, changesAt?: ClockKeyChange) => {
      gate.keyBy(key, evenVisible, changesAt);
      wakes.current?.rearm();
    },
    [gate],
  );

  // Ticks that cannot commit are slept through (at most pageWakeCap, see alignedWakes); showing or hiding
  // the document, a refresh, a new key and the host's word of a setting of the clock decide the next
  // tick again.
  useEffect(() => {
    const tick = () => {
      const instant = Date.now();
      if (gate.commits(documentHidden(), instant)) show(instant);
    };
    const clock = alignedWakes(periodMs, tick, () => gate.wakeAt(documentHidden(), Date.now()), pageWakeCap);
    wakes.current = clock;
    const rearm = () => clock.rearm();
    if (typeof document !== 'undefined') document.addEventListener('visibilitychange', rearm);
    // (a setting of the clock or a resume, which the timers slept through: the present at once)
    const stopHearing = onWallClockChanged(() => {
      show(Date.now());
      clock.rearm();
    });
    return () => {
      stopHearing();
      if (typeof document !== 'undefined') document.removeEventListener('visibilitychange', rearm);
      wakes.current = null;
      clock.stop();
    };
  }, [periodMs, gate, show]);
  return { now, refresh, show, keyBy };
}

/** The document as far as the visible-only ticks need it. */
export interface VisibilitySource {
  readonly visibilityState: DocumentVisibilityState;
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

/**
 * Runs `run` while the document is visible: at once when it is (or becomes) visible, then every
 * `periodMs` on the wall clock's grid; nothing while it is hidden. Returns the stop.
 */
export function everyAlignedWhileVisible(
  periodMs: number,
  run: () => void,
  source: VisibilitySource = document,
  timers?: TickTimers,
): () => void {
  let stopTicks: (() => void) | null = null;
  const update = () => {
    if (source.visibilityState === 'hidden') {
      stopTicks?.();
      stopTicks = null;
    } else if (!stopTicks) {
      run();
      stopTicks = everyAligned(periodMs, run, timers);
    }
  };
  update();
  source.addEventListener('visibilitychange', update);
  return () => {
    source.removeEventListener('visibilitychange', update);
    stopTicks?.();
    stopTicks = null;
  };
}
