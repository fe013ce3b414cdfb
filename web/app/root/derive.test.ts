import { describe, expect, it } from 'vitest';
import type { DayPlan } from '../../prayer/plans';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { SETTINGS_IMPORTED_TEXT, SETTINGS_IMPORTED_UNCHANGED_TEXT } from '../../prayer/config/texts';
import { formatCountdown, importedNotice, rootClockChangesAt, rootClockKey, shownPlan, upcomingPlan } from './derive';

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

describe('what the hidden root renders for', () => {
  // A plan whose instants fall inside minutes, as computed adhans do.
  const at = (h: number, m: number, s = 0) => Date.UTC(2026, 0, 15, h, m, s);
  const journey = {
    key: '2026-01-15:dhuhr',
    windDownAt: at(9, 40, 20),
    stopWorkAt: at(9, 45, 20),
    leaveHomeAt: at(9, 50, 20),
    arriveAt: at(9, 55, 20),
    adhanAt: at(10, 0, 20),
    estimatedIqamahAt: at(10, 15, 20),
    latestStopWorkAt: at(9, 48, 20),
    latestLeaveHomeAt: at(9, 52, 20),
    availableAgainAt: at(10, 40, 20),
    mosque: { returnMinutes: 5 },
  } as unknown as DayPlan;

  it.each([
    ['a second within the minute', at(8, 0, 1), at(8, 0, 2), false],
    ['the last second of a minute', at(8, 0, 0), at(8, 0, 59), false],
    ['a new minute', at(8, 0, 59), at(8, 1, 0), true],
    ['a new date (midnight UTC)', Date.UTC(2026, 0, 15, 23, 59, 59), Date.UTC(2026, 0, 16, 0, 0, 0), true],
    ['the adhan inside its minute', at(10, 0, 19), at(10, 0, 20), true],
    ['a second after the adhan', at(10, 0, 20), at(10, 0, 21), false],
    ['the iqamah inside its minute', at(10, 15, 19), at(10, 15, 21), true],
    ['the return stage inside its minute', at(10, 35, 19), at(10, 35, 20), true],
    ['the journey back to work', at(10, 40, 19), at(10, 40, 20), true],
  ])('%s: renders %s', (_name, shown, tick, renders) => {
    expect(rootClockKey(tick, [journey]) !== rootClockKey(shown, [journey])).toBe(renders);
  });

  it.each([
    ['within a minute: the next minute', at(8, 0, 1), at(8, 1, 0)],
    ['the wind-down inside its minute', at(9, 40, 1), at(9, 40, 20)],
    ['at the wind-down: the next minute', at(9, 40, 20), at(9, 41, 0)],
    ['the return stage inside its minute', at(10, 35, 0), at(10, 35, 20)],
  ])('the hidden root sleeps %s', (_name, instant, wake) => {
    expect(rootClockChangesAt(instant, [journey])).toBe(wake);
  });

  it('no key changes before the instant it gives, over the whole journey', () => {
    for (let t = at(9, 30); t < at(10, 50); t += 1000) {
      const wake = rootClockChangesAt(t, [journey]);
      expect(wake).toBeGreaterThan(t);
      // the key only grows with time: equal a millisecond before the wake, it is equal all along
      const key = rootClockKey(t, [journey]);
      expect(rootClockKey(wake - 1, [journey])).toBe(key);
      expect(rootClockKey(wake, [journey])).not.toBe(key);
    }
  });
});

describe('importedNotice', () => {
  const saved = copyOfDefaultConfig();
  it.each([
    ['the saved settings themselves: nothing to save', () => copyOfDefaultConfig(), SETTINGS_IMPORTED_UNCHANGED_TEXT],
    [
      'one value changed: save to apply',
      () => ({ ...copyOfDefaultConfig(), lead: saved.lead + 5 }),
      SETTINGS_IMPORTED_TEXT,
    ],
    [
      // the settings page compares the texts, so the same values in another order still offer a save
      'the same values in another order: save to apply',
      () => Object.fromEntries(Object.entries(copyOfDefaultConfig()).reverse()) as typeof saved,
      SETTINGS_IMPORTED_TEXT,
    ],
  ])('%s', (_name, imported, expected) => {
    expect(importedNotice(imported(), saved)).toBe(expected);
  });
});
