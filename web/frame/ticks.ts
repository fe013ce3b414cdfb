// Page clocks that tick on the wall clock's grid: a 1 s tick falls just after each second begins (so a
// shown countdown turns with the second), a 250 ms tick on the quarters, and the ticks of every page in
// the one renderer fall together instead of waking it at scattered instants.

export interface TickTimers {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realTimers: TickTimers = {
  now: () => Date.now(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * Calls `tick` at every whole multiple of `periodMs` of the wall clock until the returned function is
 * called. The first call comes at the next multiple, not at once.
 */
export function everyAligned(periodMs: number, tick: () => void, timers: TickTimers = realTimers): () => void {
  return alignedWakes(periodMs, tick, () => -Infinity, Infinity, timers).stop;
}

/**
 * The longest a page with nothing to count sleeps between ticks (see alignedWakes): how late it notices a
 * resume from suspend or a change of the wall clock, which its timers follow neither. Every sleeping page
 * uses it, so that they wake together.
 */
export const IDLE_WAKE_CAP_MS = 10_000;

/**
 * The same for a page whose document is hidden: nothing it shows can be seen, so it wakes only for the
 * instants it knows of, the host's events and storage changes, and at the latest on this grid (every
 * zone's midnight falls on a quarter hour). A resume or a setting of the wall clock does not wait for it:
 * the host reports both at once (onWallClockChanged) and the page clocks read the present then; the cap
 * bounds the lateness only where that word does not come (outside the app, or a clock set while the host's
 * schedule thread was not sleeping on an instant). Showing the document wakes it at once (see usePageClock
 * and the widgets).
 */
export const HIDDEN_WAKE_CAP_MS = 15 * 60_000;

/** A wake cap: fixed, or asked again at each sleep (a page's cap follows its document's visibility). */
export type WakeCap = number | (() => number);
const capOf = (cap: WakeCap) => (typeof cap === 'function' ? cap() : cap);

/** The first of `instants` after `now`, or Infinity. */
export function firstAfter(now: number, instants: Iterable<number>): number {
  let first = Infinity;
  for (const at of instants) if (at > now && at < first) first = at;
  return first;
}

export interface AlignedWakes {
  /** Stops for good (also from inside a tick). */
  stop(): void;
  /** Asks `nextAt` again and sleeps until its new answer: what the page reads has changed meanwhile. */
  rearm(): void;
}

const LONGEST_TIMER_MS = 2 ** 31 - 1;
const nextMultipleAfter = (t: number, step: number) => Math.floor(t / step) * step + step;

/**
 * Like everyAligned, but only at the multiples that can matter: after each tick (and on `rearm`),
 * `nextAt()` gives the first instant at which a tick could find anything changed (at or before now: the
 * next multiple; Infinity: nothing known), and the clock sleeps until the first multiple of the period
 * at or after it. It wakes at the latest at the next multiple of the cap (a multiple of the period, so
 * that the sleeping pages of the renderer wake together): timers run on a clock that stops while the
 * machine sleeps and does not follow a change of the wall clock, and the cap bounds how late either is
 * noticed.
 */
export function alignedWakes(
  periodMs: number,
  tick: () => void,
  nextAt: () => number,
  cap: WakeCap,
  timers: TickTimers = realTimers,
): AlignedWakes {
  if (!(periodMs > 0)) throw new RangeError('the period must be positive');
  if (!(capOf(cap) >= periodMs)) throw new RangeError('the cap must be at least one period');
  const dueAfter = (now: number) => {
    // (a cap under the period, which a cap function could give, counts as one period)
    const capMs = Math.max(periodMs, capOf(cap));
    const first = nextMultipleAfter(now, periodMs);
    const wanted = nextAt();
    // (an unknown answer ticks as often as the plain clock)
    const at = Number.isNaN(wanted) ? first : Math.max(first, Math.ceil(wanted / periodMs) * periodMs);
    return Number.isFinite(capMs) ? Math.min(at, nextMultipleAfter(now, capMs)) : at;
  };
  return sleeper(dueAfter, periodMs, tick, timers);
}

/**
 * A timer woken this much before its instant waits for it; woken earlier, it ticks (the wall clock was set
 * back, or the timers' clock drifted) and a page's look at its view finds nothing changed yet.
 */
const EXACT_EARLY_MS = 20;

/**
 * Like alignedWakes, but at the very instants `nextAt()` gives (at or before now: at once), not on a grid:
 * for a page that knows to the millisecond when its view next changes (a countdown's turn of the second, the
 * end of a phase). Every tick must leave `nextAt()` after the tick's instant. The cap is as in alignedWakes.
 */
export function exactWakes(
  tick: () => void,
  nextAt: () => number,
  cap: WakeCap,
  timers: TickTimers = realTimers,
): AlignedWakes {
  if (!(capOf(cap) > 0)) throw new RangeError('the cap must be positive');
  const dueAfter = (now: number) => {
    const capMs = capOf(cap) > 0 ? capOf(cap) : IDLE_WAKE_CAP_MS;
    const wanted = nextAt();
    const at = Number.isNaN(wanted) ? now : Math.max(now, Math.ceil(wanted));
    return Number.isFinite(capMs) ? Math.min(at, nextMultipleAfter(now, capMs)) : at;
  };
  return sleeper(dueAfter, EXACT_EARLY_MS, tick, timers);
}

/** The timer of alignedWakes and exactWakes: sleeps until `dueAfter(now)`, ticks, and asks again. */
function sleeper(
  dueAfter: (now: number) => number,
  earlyMs: number,
  tick: () => void,
  timers: TickTimers,
): AlignedWakes {
  let handle: unknown = null;
  let stopped = false;
  let due = Infinity;
  const arm = () => {
    if (handle !== null) timers.clearTimeout(handle);
    handle = null;
    due = dueAfter(timers.now());
    // (nothing to wait for without a cap: only a rearm wakes it; a delay past the timers' limit would run at once)
    if (due !== Infinity) handle = timers.setTimeout(fire, Math.min(LONGEST_TIMER_MS, Math.max(0, due - timers.now())));
  };
  const fire = () => {
    handle = null;
    if (stopped) return;
    const now = timers.now();
    if (now < due && due - now <= earlyMs) {
      // Woken early (the timers' clock and the wall clock drift apart): wait for the instant.
      handle = timers.setTimeout(fire, due - now);
      return;
    }
    // On time, late, after a sleep, or with the wall clock set forward or back by more than that:
    // tick now and go on from what the tick left (missed ticks are not made up).
    try {
      tick();
    } finally {
      if (!stopped) arm();
    }
  };
  arm();
  return {
    stop() {
      stopped = true;
      if (handle !== null) timers.clearTimeout(handle);
      handle = null;
    },
    rearm() {
      if (!stopped) arm();
    },
  };
}
