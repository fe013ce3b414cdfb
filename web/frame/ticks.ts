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
  if (!(periodMs > 0)) throw new RangeError('the period must be positive');
  let handle: unknown = null;
  let stopped = false;
  const nextAfter = (t: number) => Math.floor(t / periodMs) * periodMs + periodMs;
  let due = nextAfter(timers.now());
  const arm = () => {
    handle = timers.setTimeout(fire, Math.max(0, due - timers.now()));
  };
  const fire = () => {
    if (stopped) return;
    const now = timers.now();
    if (now < due && due - now <= periodMs) {
      // Woken early (the timers' clock and the wall clock drift apart): wait for the instant.
      arm();
      return;
    }
    // Late, after a sleep, or with the wall clock set forward or back by more than a period: tick now and
    // go on from the next multiple after now (missed ticks are not made up).
    due = nextAfter(now);
    arm();
    tick();
  };
  arm();
  return () => {
    stopped = true;
    if (handle !== null) timers.clearTimeout(handle);
  };
}
