import { describe, expect, it } from 'vitest';

import { everyAligned, type TickTimers } from './ticks';

// A wall clock and one pending timer under the test's control; `wake` runs the timer at a chosen instant,
// which may differ from the instant it was set for.
function fakeTimers(start: number) {
  let now = start;
  let pending: { run: () => void; at: number } | null = null;
  const timers: TickTimers = {
    now: () => now,
    setTimeout: (run, ms) => {
      pending = { run, at: now + ms };
      return pending;
    },
    clearTimeout: (handle) => {
      if (pending === handle) pending = null;
    },
  };
  return {
    timers,
    dueAt: () => pending?.at ?? null,
    wake(at = pending!.at) {
      const p = pending!;
      pending = null;
      now = at;
      p.run();
    },
  };
}

describe('everyAligned', () => {
  it('ticks on the multiples of the period, never at once', () => {
    const t = fakeTimers(10_123);
    const ticks: number[] = [];
    everyAligned(250, () => ticks.push(t.timers.now()), t.timers);
    expect(ticks).toEqual([]);
    for (let i = 0; i < 4; i += 1) t.wake();
    expect(ticks).toEqual([10_250, 10_500, 10_750, 11_000]);
  });

  it.each([
    ['woken 3 ms early', 999_997, [], 1_000_000],
    ['woken 40 ms late', 1_000_040, [1_000_040], 1_001_000],
    ['after a sleep of five periods', 1_005_300, [1_005_300], 1_006_000],
    ['after the clock went back an hour', 1_000_000 - 3_600_000, [1_000_000 - 3_600_000], -2_599_000],
  ])('%s', (_name, wokenAt, expectedTicks, nextDue) => {
    const t = fakeTimers(999_400);
    const ticks: number[] = [];
    everyAligned(1000, () => ticks.push(t.timers.now()), t.timers);
    expect(t.dueAt()).toBe(1_000_000);
    t.wake(wokenAt);
    expect(ticks).toEqual(expectedTicks);
    expect(t.dueAt()).toBe(nextDue);
  });

  it('stops for good, also when stopped from inside a tick', () => {
    const t = fakeTimers(0);
    let count = 0;
    const stop = everyAligned(
      100,
      () => {
        count += 1;
        if (count === 2) stop();
      },
      t.timers,
    );
    t.wake();
    t.wake();
    expect(count).toBe(2);
    expect(t.dueAt()).toBeNull();
  });

  it('refuses a period that is not positive', () => {
    expect(() => everyAligned(0, () => {})).toThrow(RangeError);
    expect(() => everyAligned(Number.NaN, () => {})).toThrow(RangeError);
  });
});
