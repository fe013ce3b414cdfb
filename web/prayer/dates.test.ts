import { describe, expect, it } from 'vitest';
import { addDaysToDateKey, dateKeyInZone, isValidDateKey, minuteOfDayInZone } from './dates';

describe('addDaysToDateKey', () => {
  it.each([
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2024-12-31', 1, '2025-01-01'],
    ['2023-02-28', 1, '2023-03-01'],
    ['2025-03-30', 0, '2025-03-30'],
    ['1900-03-01', -1, '1900-02-28'],
    ['2000-02-28', 1, '2000-02-29'],
    ['2025-01-15', 365, '2026-01-15'],
    ['2025-01-15', -400, '2023-12-12'],
  ])('%s %+i', (key, days, expected) => {
    expect(addDaysToDateKey(key, days)).toBe(expected);
  });
});

describe('isValidDateKey', () => {
  const max = '2025-06-21';
  it.each<[unknown, string, boolean]>([
    ['2024-02-29', max, true],
    ['2023-02-29', max, false],
    ['2023-02-30', max, false],
    ['2024-13-01', max, false],
    ['2024-01-00', max, false],
    ['1900-01-01', max, true],
    ['1899-12-31', max, false],
    [max, max, true],
    ['2025-06-22', max, false],
    ['2024-2-05', max, false],
    [' 2024-02-05', max, false],
    ['2024-02-05\n', max, false],
    ['٢٠٢٤-٠٢-٠٥', max, false],
    [20240205, max, false],
    [undefined, max, false],
    [null, max, false],
  ])('%j up to %s is %s', (value, maxKey, expected) => {
    expect(isValidDateKey(value, maxKey)).toBe(expected);
  });
});

describe('dateKeyInZone and minuteOfDayInZone', () => {
  it.each([
    // Cairo +02:00 in winter: 22:00 UTC is the next local date
    [Date.UTC(2025, 0, 14, 22, 0), 'Africa/Cairo', '2025-01-15', 0],
    [Date.UTC(2025, 0, 14, 21, 59, 59), 'Africa/Cairo', '2025-01-14', 1439],
    // Cairo +03:00 since its summer time came back in 2023
    [Date.UTC(2025, 6, 1, 21, 0), 'Africa/Cairo', '2025-07-02', 0],
    [Date.UTC(2025, 6, 1, 20, 59), 'Africa/Cairo', '2025-07-01', 1439],
    // west of Greenwich the local date lags the UTC date
    [Date.UTC(2025, 0, 1, 3, 30), 'America/New_York', '2024-12-31', 22 * 60 + 30],
    [Date.UTC(2025, 0, 1, 0, 0), 'UTC', '2025-01-01', 0],
    // quarter-hour offset
    [Date.UTC(2025, 0, 1, 18, 15), 'Asia/Kathmandu', '2025-01-02', 0],
  ])('%i in %s', (instant, zone, key, minute) => {
    expect(dateKeyInZone(instant, zone)).toBe(key);
    expect(minuteOfDayInZone(instant, zone)).toBe(minute);
  });

  it('reads local minutes across a spring-forward change', () => {
    // London goes from 01:00 GMT to 02:00 BST on 30 March 2025
    expect(minuteOfDayInZone(Date.UTC(2025, 2, 30, 0, 59), 'Europe/London')).toBe(59);
    expect(minuteOfDayInZone(Date.UTC(2025, 2, 30, 1, 0), 'Europe/London')).toBe(120);
  });
});
