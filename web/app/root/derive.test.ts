import { describe, expect, it } from 'vitest';
import type { DayPlan } from '../../prayer/plans';
import { formatCountdown, shownPlan, upcomingPlan } from './derive';

describe('formatCountdown', () => {
  it.each([
    [0, '0:00'],
    [-5_000, '0:00'],
    [Number.NaN, '0:00'],
    [1, '0:01'],
    [59_001, '1:00'],
    [245_000, '4:05'],
    [3_599_000, '59:59'],
    [3_599_001, '1:00:00'],
    [3_600_000, '1:00:00'],
    [36_062_000, '10:01:02'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });
});

const plan = (key: string, iqamah: number) => ({ key, estimatedIqamahAt: iqamah }) as DayPlan;

describe('upcoming and shown plans', () => {
  const plans = [plan('a', 100), plan('b', 200), plan('c', 300)];

  it('the upcoming plan is the first whose iqamah is still ahead, else the last', () => {
    expect(upcomingPlan(plans, 50)?.key).toBe('a');
    expect(upcomingPlan(plans, 100)?.key).toBe('b');
    expect(upcomingPlan(plans, 999)?.key).toBe('c');
    expect(upcomingPlan([], 0)).toBeUndefined();
  });

  it('the selection wins while it names a plan', () => {
    expect(shownPlan(plans, 'c', plans[0])?.key).toBe('c');
    expect(shownPlan(plans, 'gone', plans[0])?.key).toBe('a');
    expect(shownPlan(plans, null, plans[1])?.key).toBe('b');
  });
});
