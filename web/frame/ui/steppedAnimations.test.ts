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
    stepHeldAnimations(asAnimations([first]), () => 100, clock);
    vi.advanceTimersByTime(45);
    const second = new FakeAnimation({ delay: 0, activeDuration: Infinity }, clock);
    stepHeldAnimations(asAnimations([second]), () => 100, clock);
    vi.advanceTimersByTime(500);
    // Each is set at once when it starts, then on the multiples of the step.
    expect(first.setAt).toEqual([1030, 1100, 1200, 1300, 1400, 1500]);
    expect(second.setAt).toEqual([1075, 1100, 1200, 1300, 1400, 1500]);
    expect(second.times).toEqual([0, 25, 125, 225, 325, 425]);
    expect(first.playState).toBe('paused');
  });

  it('finishes each animation once its end is reached and keeps no timer when all are done', () => {
    vi.useFakeTimers();
    const clock = clockAt(2000);
    const short = new FakeAnimation({ delay: 0, activeDuration: 300 }, clock);
    const later = new FakeAnimation({ delay: 200, activeDuration: 300 }, clock);
    stepHeldAnimations(asAnimations([short, later]), () => 100, clock);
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
    stepHeldAnimations(asAnimations([cancelled, replaced, kept]), () => 50, clock);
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
    const stop = stepHeldAnimations(asAnimations([endless]), () => 100, clock);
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
