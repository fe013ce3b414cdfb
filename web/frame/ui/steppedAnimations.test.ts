// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { asAnimations, FakeAnimation } from '../test-support/fakeAnimations';
import { stepAnimationsOf, stepHeldAnimations } from './steppedAnimations';

afterEach(() => vi.useRealTimers());

/** A page clock that reads `at` now and moves with the fake timers. */
function clockAt(at: number) {
  const t0 = Date.now();
  return () => at + Date.now() - t0;
}

describe('stepHeldAnimations', () => {
  it('steps two sets started apart at the same rate on the same instants of the page clock', () => {
    vi.useFakeTimers();
    const clock = clockAt(1030);
    const first = new FakeAnimation({ delay: 0, activeDuration: Infinity }, clock);
    stepHeldAnimations(asAnimations([first]), () => 100, clock, clock);
    vi.advanceTimersByTime(45);
    const second = new FakeAnimation({ delay: 0, activeDuration: Infinity }, clock);
    stepHeldAnimations(asAnimations([second]), () => 100, clock, clock);
    vi.advanceTimersByTime(500);
    // Each is set at once when it starts, then on the multiples of the step.
    expect(first.setAt).toEqual([1030, 1100, 1200, 1300, 1400, 1500]);
    expect(second.setAt).toEqual([1075, 1100, 1200, 1300, 1400, 1500]);
    expect(second.times).toEqual([0, 25, 125, 225, 325, 425]);
    expect(first.playState).toBe('paused');
  });

  it.each([
    ['fast steps', 100, 1_760_000_000_930],
    ['slow steps', 250, 1_760_000_000_930],
    ['slow steps, the wall clock mid-step', 250, 1_760_000_001_120],
  ])(
    'counts the times on the steady clock and steps on the wall clock, so every whole second is a step (%s)',
    (_, every, wallAt) => {
      vi.useFakeTimers();
      // The steady clock far from any multiple of the wall clock's.
      const steady = clockAt(37_013);
      const wall = clockAt(wallAt);
      const walls: number[] = [];
      const endless = new FakeAnimation({ delay: 0, activeDuration: Infinity }, () => {
        walls.push(wall());
        return steady();
      });
      stepHeldAnimations(asAnimations([endless]), () => every, steady, wall);
      vi.advanceTimersByTime(2100);
      // After the first setting (at once), each on a multiple of the step of the wall clock.
      expect(walls.slice(1).every((at) => at % every === 0)).toBe(true);
      expect(walls.slice(1)).toEqual(walls.slice(1).map((_, i) => walls[1] + i * every));
      expect(walls[1] - wallAt).toBe(every - (wallAt % every));
      // A countdown turning with the wall clock's second turns in a step.
      const seconds = [1, 2].map((s) => Math.ceil(wallAt / 1000) * 1000 + (s - 1) * 1000);
      expect(seconds.every((at) => walls.includes(at))).toBe(true);
      // The times are the steady clock's since the start.
      expect(endless.times).toEqual(walls.map((at) => at - wallAt));
      expect(endless.setAt.map((at) => at - 37_013)).toEqual(endless.times);
    },
  );

  it('finishes each animation once its end is reached and keeps no timer when all are done', () => {
    vi.useFakeTimers();
    const clock = clockAt(2000);
    const short = new FakeAnimation({ delay: 0, activeDuration: 300 }, clock);
    const later = new FakeAnimation({ delay: 200, activeDuration: 300 }, clock);
    stepHeldAnimations(asAnimations([short, later]), () => 100, clock, clock);
    vi.advanceTimersByTime(1000);
    expect(short.times).toEqual([0, 100, 200]);
    expect(later.times).toEqual([0, 100, 200, 300, 400]);
    expect([short.finished, later.finished]).toEqual([1, 1]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('leaves alone an animation cancelled before the start or meanwhile (a transition replaced)', () => {
    vi.useFakeTimers();
    const clock = clockAt(0);
    const cancelled = new FakeAnimation({ delay: 0, activeDuration: 300 }, clock);
    cancelled.playState = 'idle';
    const replaced = new FakeAnimation({ delay: 0, activeDuration: 300 }, clock);
    const kept = new FakeAnimation({ delay: 0, activeDuration: 300 }, clock);
    stepHeldAnimations(asAnimations([cancelled, replaced, kept]), () => 50, clock, clock);
    vi.advanceTimersByTime(120);
    replaced.playState = 'idle';
    vi.advanceTimersByTime(500);
    expect(cancelled.playState).toBe('idle');
    expect([cancelled.times, cancelled.finished]).toEqual([[], 0]);
    expect([replaced.times, replaced.finished, replaced.playState]).toEqual([[0, 50, 100], 0, 'idle']);
    expect([kept.times.at(-1), kept.finished]).toEqual([250, 1]);
  });

  it('sets nothing more once stopped', () => {
    vi.useFakeTimers();
    const clock = clockAt(0);
    const endless = new FakeAnimation({ delay: 0, activeDuration: Infinity }, clock);
    const stop = stepHeldAnimations(asAnimations([endless]), () => 100, clock, clock);
    vi.advanceTimersByTime(250);
    stop();
    vi.advanceTimersByTime(1000);
    expect(endless.times).toEqual([0, 100, 200]);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('stepAnimationsOf', () => {
  it('takes what runs on the element (its subtree when asked), and nothing where the engine has no animations', () => {
    vi.useFakeTimers();
    const fake = new FakeAnimation({ delay: 0, activeDuration: 300 });
    const element = document.createElement('div');
    const asked: (GetAnimationsOptions | undefined)[] = [];
    element.getAnimations = ((options?: GetAnimationsOptions) => {
      asked.push(options);
      return [fake];
    }) as unknown as Element['getAnimations'];
    stepAnimationsOf(element, () => 100, true);
    stepAnimationsOf(element, () => 100);
    expect(asked).toEqual([{ subtree: true }, { subtree: false }]);
    expect(fake.playState).toBe('paused');
    vi.clearAllTimers();
    const bare = document.createElement('div');
    (bare as { getAnimations?: unknown }).getAnimations = undefined;
    stepAnimationsOf(bare, () => 100)();
    stepAnimationsOf(null, () => 100)();
    expect(vi.getTimerCount()).toBe(0);
  });
});
