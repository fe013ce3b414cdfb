import { describe, expect, it } from 'vitest';
import { copyOfDefaultConfig } from './config/model';
import { deriveMissedPrayers, isAllowedTrackingStart, planExists, validateMissedPrayers } from './missed';

describe('missed marks', () => {
  it('keep only plan keys with a finite time', () => {
    expect(
      validateMissedPrayers({
        '2026-01-01:fajr': { at: 1 },
        '2026-01-01:lunch': { at: 1 },
        '26-01-01:fajr': { at: 1 },
        '2026-01-02:asr': { at: '1' },
        '2026-01-03:isha': 4,
        '2026-01-04:maghrib': { at: 9, extra: true },
      }),
    ).toEqual({ '2026-01-01:fajr': { at: 1 }, '2026-01-04:maghrib': { at: 9 } });
    expect(validateMissedPrayers([{ at: 1 }])).toEqual({});
    expect(validateMissedPrayers(null)).toEqual({});
  });

  it('the make-up set holds unrecorded marks and every unrecorded prayer from the tracking start to yesterday', () => {
    const records = { '2026-01-09:dhuhr': {}, '2026-01-01:asr': {} };
    const marks = { '2026-01-01:asr': { at: 3 }, '2025-12-01:isha': { at: 4 } };
    const set = deriveMissedPrayers(records, marks, '2026-01-09', '2026-01-10', () => true);
    expect(set).toEqual({
      '2025-12-01:isha': { at: 4 },
      '2026-01-09:fajr': { at: Date.UTC(2026, 0, 10) },
      '2026-01-09:asr': { at: Date.UTC(2026, 0, 10) },
      '2026-01-09:maghrib': { at: Date.UTC(2026, 0, 10) },
      '2026-01-09:isha': { at: Date.UTC(2026, 0, 10) },
    });
    expect(deriveMissedPrayers({}, {}, 'soon', '2026-01-10', () => true)).toEqual({});
  });

  it('adds automatically only prayers that have a plan on their date', () => {
    const north = {
      ...copyOfDefaultConfig(),
      latitude: 69.65,
      longitude: 18.96,
      timeZone: 'Europe/Oslo',
      method: 'mwl',
    };
    const hasPlan = planExists(north);
    expect(hasPlan('2026-06-20:isha')).toBe(false);
    expect(hasPlan('2026-06-20:dhuhr')).toBe(true);
    const set = deriveMissedPrayers({}, { '2026-06-20:isha': { at: 1 } }, '2026-06-20', '2026-06-21', hasPlan);
    // The midnight sun: only dhuhr and asr have a time that day; isha is there by its explicit mark.
    expect(Object.keys(set).sort()).toEqual(['2026-06-20:asr', '2026-06-20:dhuhr', '2026-06-20:isha']);
    expect(set['2026-06-20:isha']).toEqual({ at: 1 }); // an explicit mark still counts
  });

  it.each([
    ['2026-01-01', true], // unchanged
    ['2026-01-10', true], // today
    ['2026-01-09', true], // yesterday
    ['2026-01-08', false],
    ['2026-01-11', false],
    ['2026-02-30', false],
  ])('a tracking start of %s is allowed: %s', (candidate, allowed) => {
    expect(isAllowedTrackingStart(candidate, '2026-01-01', '2026-01-10')).toBe(allowed);
  });
});
