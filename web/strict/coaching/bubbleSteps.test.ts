// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { bubbleStepTimes, bubbleTravelPx, stepBubble, BUBBLE_FRAME_MS } from './bubbleSteps';

// The bubble's easing, cubic-bezier(.23,1,.32,1), sampled finely: its progress at a fraction of the time.
function eased(x: number): number {
  const b = (a: number, c: number, u: number) => 3 * (1 - u) * (1 - u) * u * a + 3 * (1 - u) * u * u * c + u ** 3;
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 50; i += 1) {
    const mid = (lo + hi) / 2;
    if (b(0.23, 0.32, mid) < x) lo = mid;
    else hi = mid;
  }
  return b(1, 1, (lo + hi) / 2);
}

afterEach(() => vi.useRealTimers());

describe('bubbleStepTimes', () => {
  it.each([
    ['a side entry of a 268 px bubble', 268],
    ['a reveal of a 100 px bubble at twice the pixels', 200],
    ['a tiny travel', 3],
  ])(
    '%s: from 0 to the end, a frame apart at least, the edge never more than a pixel behind between two steps once they are a frame apart',
    (_, travel) => {
      const times = bubbleStepTimes(travel, 1440);
      expect(times[0]).toBe(0);
      expect(times.at(-1)).toBe(1440);
      for (let i = 1; i < times.length; i += 1) {
        const gap = times[i] - times[i - 1];
        expect(gap).toBeGreaterThanOrEqual(i === times.length - 1 ? 1 : BUBBLE_FRAME_MS);
        // Where the steps are further apart than a frame, the edge moved at most about a pixel meanwhile.
        if (gap > 2 * BUBBLE_FRAME_MS)
          expect((eased(times[i] / 1440) - eased(times[i - 1] / 1440)) * travel).toBeLessThanOrEqual(1.05);
      }
      // A fraction of the 60 frames a second the running animation asks for.
      expect(times.length).toBeLessThan((1440 / 1000) * 60 * 0.6);
    },
  );

  it('measures the travel along the clip that moves', () => {
    expect(bubbleTravelPx('side', 268, 100, 2)).toBe(536);
    expect(bubbleTravelPx('reveal', 268, 100, 1)).toBe(100);
  });
});

describe('stepBubble', () => {
  it('sets the paused animation at each step instant forward, then back from where it is on reverse, and stops on cancel', () => {
    vi.useFakeTimers();
    const set: number[] = [];
    let paused = false;
    let cancelled = false;
    const animation = {
      pause: () => (paused = true),
      cancel: () => (cancelled = true),
      set currentTime(t: number) {
        set.push(t);
      },
    } as unknown as Animation;
    const t0 = Date.now();
    const stepped = stepBubble(animation, [0, 20, 50, 100, 200], () => Date.now() - t0);
    expect(paused).toBe(true);
    vi.advanceTimersByTime(120);
    expect(set).toEqual([0, 20, 50, 100]);
    stepped.reverse();
    expect(set.at(-1)).toBe(120);
    vi.advanceTimersByTime(200);
    expect(set.slice(4)).toEqual([120, 100, 50, 20, 0]);
    stepped.cancel();
    expect(cancelled).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});
