import { describe, expect, it } from 'vitest';

import { alignedWakes, everyAligned, exactWakes, firstAfter, type TickTimers } from './ticks';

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

describe('alignedWakes', () => {
  it.each([
    // now, the next instant that matters, the wake
    ['an instant on a whole second', 100_300, 104_000, 104_000],
    ['an instant between two seconds: the whole second after it', 100_300, 104_001, 105_000],
    ['an instant already come: the next second', 100_300, 90_000, 101_000],
    ['an instant in the current second: the next second', 100_300, 100_700, 101_000],
    ['an unknown instant: the next second', 100_300, Number.NaN, 101_000],
    ['nothing ahead: the next multiple of the cap', 100_300, Infinity, 110_000],
    ['an instant beyond the cap: the cap', 100_300, 500_000, 110_000],
    ['an instant just before the cap', 100_300, 109_001, 110_000],
  ])('%s', (_name, now, next, wake) => {
    const t = fakeTimers(now);
    alignedWakes(
      1000,
      () => {},
      () => next,
      10_000,
      t.timers,
    );
    expect(t.dueAt()).toBe(wake);
  });

  it('asks again after each tick, and a rearm follows a new answer at once', () => {
    const t = fakeTimers(0);
    const ticks: number[] = [];
    let next = 3_000;
    const wakes = alignedWakes(
      1000,
      () => {
        ticks.push(t.timers.now());
        next = t.timers.now() + 25_000;
      },
      () => next,
      10_000,
      t.timers,
    );
    t.wake();
    t.wake();
    t.wake();
    expect(ticks).toEqual([3_000, 10_000, 20_000]);
    // an event brings the next instant forward: the pending sleep is replaced, not added to
    next = 21_500;
    wakes.rearm();
    expect(t.dueAt()).toBe(22_000);
    t.wake();
    expect(ticks.at(-1)).toBe(22_000);
    wakes.stop();
    wakes.rearm();
    expect(t.dueAt()).toBeNull();
  });

  it.each([
    ['woken 3 ms early: waits for the instant', 9_997, [], 10_000],
    ['the wall clock set forward an hour while asleep: ticks at once', 3_610_000, [3_610_000], 3_620_000],
    ['the wall clock set back an hour while asleep: ticks at once', -3_590_000, [-3_590_000], -3_580_000],
  ])('%s', (_name, wokenAt, expectedTicks, nextDue) => {
    const t = fakeTimers(1_000);
    const ticks: number[] = [];
    alignedWakes(
      1000,
      () => ticks.push(t.timers.now()),
      () => Infinity,
      10_000,
      t.timers,
    );
    expect(t.dueAt()).toBe(10_000);
    t.wake(wokenAt);
    expect(ticks).toEqual(expectedTicks);
    expect(t.dueAt()).toBe(nextDue);
  });

  it('goes on after a tick that throws', () => {
    const t = fakeTimers(0);
    alignedWakes(
      1000,
      () => {
        throw new Error('tick');
      },
      () => Infinity,
      10_000,
      t.timers,
    );
    expect(() => t.wake()).toThrow('tick');
    expect(t.dueAt()).toBe(20_000);
  });

  it('refuses a cap shorter than the period', () => {
    expect(() =>
      alignedWakes(
        1000,
        () => {},
        () => 0,
        500,
      ),
    ).toThrow(RangeError);
  });

  it('firstAfter picks the first instant strictly after now', () => {
    expect(firstAfter(10, [5, 10, 30, 20, Number.NaN])).toBe(20);
    expect(firstAfter(10, [1, 10])).toBe(Infinity);
  });
});

describe('exactWakes', () => {
  it.each([
    // now, the next instant that matters, the wake
    ['an instant between two seconds: that very instant', 100_300, 104_417, 104_417],
    ['a fraction of a millisecond: the millisecond after', 100_300, 104_416.3, 104_417],
    ['an instant already come: at once', 100_300, 90_000, 100_300],
    ['an unknown instant: at once', 100_300, Number.NaN, 100_300],
    ['nothing ahead: the next multiple of the cap', 100_300, Infinity, 110_000],
    ['an instant beyond the cap: the cap', 100_300, 500_000, 110_000],
  ])('%s', (_name, now, next, wake) => {
    const t = fakeTimers(now);
    exactWakes(
      () => {},
      () => next,
      10_000,
      t.timers,
    );
    expect(t.dueAt()).toBe(wake);
  });

  it.each([
    ['woken 3 ms early: waits for the instant', 4_414, [], 4_417],
    ['woken 40 ms late: ticks then', 4_457, [4_457], 5_417],
    [
      'woken a second early (the wall clock set back): ticks, and sleeps until the instant again',
      3_417,
      [3_417],
      4_417,
    ],
  ])('%s', (_name, wokenAt, expectedTicks, nextDue) => {
    const t = fakeTimers(1_000);
    const ticks: number[] = [];
    // a clock that turns at 417 ms past each second
    exactWakes(
      () => ticks.push(t.timers.now()),
      () => Math.floor((t.timers.now() - 417) / 1000) * 1000 + 1417,
      10_000,
      t.timers,
    );
    t.wake();
    t.wake();
    t.wake();
    expect(ticks).toEqual([1_417, 2_417, 3_417]);
    t.wake(wokenAt);
    expect(ticks.slice(3)).toEqual(expectedTicks);
    expect(t.dueAt()).toBe(nextDue);
  });
});
