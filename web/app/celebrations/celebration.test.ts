// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stepAnimations } from './celebration';

/** An element whose animations are stand-ins that record what the stepper does to them. */
function overlayWith(count: number) {
  const animations = Array.from({ length: count }, () => ({ paused: false, currentTime: null as number | null }));
  const overlay = document.createElement('div');
  overlay.getAnimations = ((options?: GetAnimationsOptions) => {
    expect(options?.subtree).toBe(true);
    return animations.map((a) => Object.assign(a, { pause: () => (a.paused = true) }));
  }) as unknown as Element['getAnimations'];
  return { overlay, animations };
}

afterEach(() => vi.useRealTimers());

describe('stepAnimations', () => {
  it('holds every animation paused at the time since the start, set only on its steps, until stopped', () => {
    vi.useFakeTimers();
    let clock = 1000;
    const { overlay, animations } = overlayWith(3);
    const stop = stepAnimations(overlay, 100, () => clock);
    expect(animations.every((a) => a.paused && a.currentTime === 0)).toBe(true);
    clock += 40;
    vi.advanceTimersByTime(40);
    expect(animations.map((a) => a.currentTime)).toEqual([0, 0, 0]);
    clock += 60;
    vi.advanceTimersByTime(60);
    expect(animations.map((a) => a.currentTime)).toEqual([100, 100, 100]);
    clock += 230;
    vi.advanceTimersByTime(200);
    expect(animations[0].currentTime).toBe(330);
    stop();
    clock += 500;
    vi.advanceTimersByTime(500);
    expect(animations.map((a) => a.currentTime)).toEqual([330, 330, 330]);
  });

  it('keeps no timer when nothing animates (reduced motion) or the engine has no animations', () => {
    vi.useFakeTimers();
    const { overlay } = overlayWith(0);
    stepAnimations(overlay, 100, () => 0)();
    expect(vi.getTimerCount()).toBe(0);
    const bare = document.createElement('div');
    (bare as { getAnimations?: unknown }).getAnimations = undefined;
    stepAnimations(bare, 100, () => 0)();
    expect(vi.getTimerCount()).toBe(0);
  });
});
