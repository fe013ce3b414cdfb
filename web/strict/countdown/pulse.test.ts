// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  easeInOut,
  PULSE_CYCLE_MS,
  PULSE_PROPERTY,
  PULSE_RISE,
  pulseAt,
  pulseLevels,
  pulseSchedule,
  startPulse,
} from './pulse';

// the smooth pulse: up over half the cycle, down over the other half, ease-in-out each way
const smooth = (ms: number) => {
  const phase = ms % PULSE_CYCLE_MS;
  const half = PULSE_CYCLE_MS / 2;
  return PULSE_RISE * (phase < half ? easeInOut(phase / half) : 1 - easeInOut((phase - half) / half));
};

describe('the urgent pulse', () => {
  it('follows CSS ease-in-out', () => {
    expect(easeInOut(0)).toBeCloseTo(0, 6);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 6);
    expect(easeInOut(1)).toBeCloseTo(1, 6);
    // cubic-bezier(0.42, 0, 0.58, 1) at x = 0.25
    expect(easeInOut(0.25)).toBeCloseTo(0.1291, 3);
    expect(easeInOut(0.75) + easeInOut(0.25)).toBeCloseTo(1, 6);
  });

  it.each([
    ['the ring clock', 35, 3],
    ['a large classic clock', 75, 7],
    ['a clock too small for half a pixel', 5, 1],
    ['no measured size', 0, 8],
  ])('steps about half a device pixel: %s', (_name, px, levels) => {
    expect(pulseLevels(px)).toBe(levels);
  });

  it.each([1, 3, 7])('with %d levels a cycle rises to the top by half time and comes back, symmetrically', (n) => {
    const steps = pulseSchedule(n);
    expect(steps.map((s) => s.level)).toEqual([
      ...Array.from({ length: n + 1 }, (_, k) => k),
      ...Array.from({ length: n }, (_, k) => n - 1 - k),
    ]);
    for (let i = 1; i < steps.length; i += 1) expect(steps[i].at).toBeGreaterThan(steps[i - 1].at);
    expect(steps[n].at).toBeLessThan(PULSE_CYCLE_MS / 2);
    expect(steps[n + 1].at).toBeGreaterThan(PULSE_CYCLE_MS / 2);
    for (let k = 1; k <= n; k += 1) expect(steps[k].at + steps[2 * n + 1 - k].at).toBeCloseTo(PULSE_CYCLE_MS, 6);
  });

  it.each([35, 75])(
    'at %d device px per unit of scale the drawn edge stays within a quarter pixel of the smooth one',
    (px) => {
      const levels = pulseLevels(px);
      for (let ms = 0; ms < 3 * PULSE_CYCLE_MS; ms += 7) {
        const { level, forMs } = pulseAt(ms, levels);
        expect(forMs).toBeGreaterThan(0);
        const drawn = (PULSE_RISE * level) / levels;
        expect(Math.abs(drawn - smooth(ms)) * px).toBeLessThanOrEqual((PULSE_RISE * px) / levels / 2 + 1e-6);
        expect(Math.abs(drawn - smooth(ms)) * px).toBeLessThan(0.3);
      }
    },
  );
});

describe('startPulse', () => {
  afterEach(() => vi.useRealTimers());

  it('sets the rise at each step only, and its stop clears it and ends the timer', () => {
    vi.useFakeTimers();
    let now = 0;
    const el = document.createElement('div');
    const set = vi.spyOn(el.style, 'setProperty');
    const stop = startPulse(
      el,
      () => 35,
      () => now,
    );
    expect(el.style.getPropertyValue(PULSE_PROPERTY)).toBe('0');
    const seen = new Set<string>();
    for (; now < 2 * PULSE_CYCLE_MS; now += 1) {
      vi.advanceTimersByTime(1);
      seen.add(el.style.getPropertyValue(PULSE_PROPERTY));
    }
    // three steps up and three down per cycle, two cycles, and the first value
    expect(set).toHaveBeenCalledTimes(2 * 6 + 1);
    expect([...seen].map(Number).sort((a, b) => a - b)).toEqual([
      0,
      PULSE_RISE * (1 / 3),
      PULSE_RISE * (2 / 3),
      PULSE_RISE,
    ]);
    stop();
    expect(el.style.getPropertyValue(PULSE_PROPERTY)).toBe('');
    expect(vi.getTimerCount()).toBe(0);
  });
});
