// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stepAnimations } from './celebration';

interface Fake {
  paused: boolean;
  currentTime: number | null;
  times: number[];
}

/** An element whose animations are stand-ins of the given timings, recording what the stepper does. */
function overlayWith(timings: { delay: number; activeDuration: number }[]) {
  const fakes: Fake[] = timings.map(() => ({ paused: false, currentTime: null, times: [] }));
  const animations = fakes.map((fake, i) => ({
    pause: () => (fake.paused = true),
    set currentTime(t: number) {
      fake.currentTime = t;
      fake.times.push(t);
    },
    effect: { getComputedTiming: () => timings[i] },
  }));
  const overlay = document.createElement('div');
  overlay.getAnimations = ((options?: GetAnimationsOptions) => {
    expect(options?.subtree).toBe(true);
    return animations;
  }) as unknown as Element['getAnimations'];
  return { overlay, fakes };
}

afterEach(() => vi.useRealTimers());

describe('stepAnimations', () => {
  it('holds every animation paused at the time since the start: fast steps while a short one runs or is near, slow ones between, none once stopped', () => {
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
    const stop = stepAnimations(overlay, { fast: 100, slow: 250 }, clock);
    expect(fakes.every((f) => f.paused && f.currentTime === 0)).toBe(true);
    vi.advanceTimersByTime(2100);
    // The same time for every animation at each step.
    expect(fakes[0].times).toEqual(fakes[2].times);
    expect(fakes[0].times).toEqual([
      0, 100, 200, 300, 400, 500, 750, 1000, 1250, 1350, 1450, 1550, 1650, 1750, 1850, 2100,
    ]);
    stop();
    vi.advanceTimersByTime(1000);
    expect(fakes[0].times.at(-1)).toBe(2100);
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
