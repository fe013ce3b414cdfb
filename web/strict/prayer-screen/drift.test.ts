import { describe, expect, it } from 'vitest';
import { driftProgress, easing, nextStepAt, type DriftTiming } from './drift';

const inOut: DriftTiming = { durationMs: 18_000, ease: easing('ease-in-out') };

describe('easing', () => {
  it('gives the curves of the CSS keywords and of cubic-bezier()', () => {
    const xs = [0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95];
    // a curve whose control points lie on the diagonal is the straight line
    for (const x of xs) expect(easing('cubic-bezier(0.3, 0.3, 0.7, 0.7)')(x)).toBeCloseTo(x, 6);
    // ease-in-out is symmetric about its middle, ease-in and ease-out mirror each other
    for (const x of xs) {
      expect(easing('ease-in-out')(x) + easing('ease-in-out')(1 - x)).toBeCloseTo(1, 6);
      expect(easing('ease-in')(x) + easing('ease-out')(1 - x)).toBeCloseTo(1, 6);
      expect(easing('ease-in')(x)).toBeCloseTo(easing('cubic-bezier(0.42, 0, 1, 1)')(x), 9);
    }
    // slow at both ends, fast in the middle
    expect(easing('ease-in-out')(0.1)).toBeLessThan(0.05);
    expect(easing('ease-in-out')(0.55) - easing('ease-in-out')(0.45)).toBeGreaterThan(0.15);
  });

  it('takes an unknown or broken timing function as linear, and holds the ends', () => {
    for (const text of ['steps(4)', 'cubic-bezier(1, 2)', 'cubic-bezier(a, 0, 1, 1)', ''])
      expect(easing(text)(0.3)).toBeCloseTo(0.3, 9);
    expect(easing('ease')(-1)).toBe(0);
    expect(easing('ease')(2)).toBe(1);
  });
});

describe('driftProgress', () => {
  it('goes out and back in turn, with the easing on each way', () => {
    expect(driftProgress(0, inOut)).toBe(0);
    expect(driftProgress(9_000, inOut)).toBeCloseTo(0.5, 6);
    expect(driftProgress(4_500, inOut)).toBeCloseTo(inOut.ease(0.25), 9);
    // on the way back the same point of the curve, mirrored in time
    expect(driftProgress(18_000 + 4_500, inOut)).toBeCloseTo(inOut.ease(0.75), 9);
    expect(driftProgress(17_999, inOut)).toBeCloseTo(driftProgress(18_001, inOut), 6);
    expect(driftProgress(36_000 + 4_500, inOut)).toBeCloseTo(inOut.ease(0.25), 9);
  });
});

describe('nextStepAt', () => {
  const step = 1 / 180;

  it('comes when the drift has moved by the step, not before', () => {
    for (const t of [0, 1_000, 8_000, 12_345, 20_000, 30_000, 40_000]) {
      const next = nextStepAt(t, inOut, step);
      const moved = (at: number) => Math.abs(driftProgress(at, inOut) - driftProgress(t, inOut));
      expect(next).toBeGreaterThan(t);
      expect(moved(next)).toBeGreaterThanOrEqual(step - 1e-9);
      expect(moved(next - 2)).toBeLessThan(step);
    }
  });

  it('stops at the turn when the step would go past it', () => {
    expect(nextStepAt(17_900, inOut, step)).toBe(18_000);
    expect(nextStepAt(35_950, inOut, step)).toBe(36_000);
  });

  it('steps often where the drift is fast and seldom at its slow ends', () => {
    const count = (from: number, to: number) => {
      let n = 0;
      for (let t = from; t < to; t = nextStepAt(t, inOut, step)) n += 1;
      return n;
    };
    const middle = count(8_000, 10_000);
    const end = count(0, 2_000);
    expect(middle).toBeGreaterThan(3 * end);
    // a whole way out is the progress's 180 steps, give or take the last one before the turn
    expect(count(0, 18_000)).toBeGreaterThanOrEqual(180);
    expect(count(0, 18_000)).toBeLessThanOrEqual(181);
  });
});
