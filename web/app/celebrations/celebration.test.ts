// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { asAnimations, FakeAnimation } from '../../frame/test-support/fakeAnimations';
import { stepAnimations } from './celebration';

/** An element whose animations are stand-ins of the given timings, recording what the stepper does. */
function overlayWith(timings: { delay: number; activeDuration: number }[], clock?: () => number) {
  const fakes = timings.map((timing) => new FakeAnimation(timing, clock));
  const overlay = document.createElement('div');
  overlay.getAnimations = ((options?: GetAnimationsOptions) => {
    expect(options?.subtree).toBe(true);
    return asAnimations(fakes);
  }) as unknown as Element['getAnimations'];
  return { overlay, fakes };
}

afterEach(() => vi.useRealTimers());

describe('stepAnimations', () => {
  it('holds every animation paused at the time since the start: fast steps while a short one runs or is near, slow ones between, on the grid of each, none once stopped', () => {
    vi.useFakeTimers();
    const start = 1000;
    const clock = () => start + Date.now() - t0;
    const t0 = Date.now();
    // An entry of 0.5 s, a fade out at 1.5 s for 0.3 s, and an endless slow motion.
    const { overlay, fakes } = overlayWith([
      { delay: 0, activeDuration: 500 },
      { delay: 1500, activeDuration: 300 },
      { delay: 0, activeDuration: Infinity },
    ]);
    // The page clock is both the steady and the wall clock here.
    const stop = stepAnimations(overlay, { fast: 100, slow: 250 }, clock, clock);
    expect(fakes.every((f) => f.playState === 'paused' && f.times[0] === 0)).toBe(true);
    vi.advanceTimersByTime(2100);
    // The same time for every animation at each step until its end, where it is finished.
    const steps = [0, 100, 200, 300, 400, 500, 750, 1000, 1250, 1300, 1400, 1500, 1600, 1700, 1800, 2000];
    expect(fakes[2].times).toEqual(steps);
    expect(fakes[0].times).toEqual(steps.filter((t) => t < 500));
    expect(fakes[1].times).toEqual(steps.filter((t) => t < 1800));
    expect(fakes.map((f) => f.finished)).toEqual([1, 1, 0]);
    stop();
    vi.advanceTimersByTime(1000);
    expect(fakes[2].times.at(-1)).toBe(2000);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('keeps no timer when nothing animates (reduced motion) or the engine has no animations', () => {
    vi.useFakeTimers();
    stepAnimations(overlayWith([]).overlay)();
    expect(vi.getTimerCount()).toBe(0);
    const bare = document.createElement('div');
    (bare as { getAnimations?: unknown }).getAnimations = undefined;
    stepAnimations(bare)();
    expect(vi.getTimerCount()).toBe(0);
  });
});
