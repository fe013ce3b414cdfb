import { describe, expect, it } from 'vitest';
import { formatMinuteOfDay, formatTimeOfDay, pickReminderText, reminderTexts } from './texts';

const on = { varyMessages: true, varyBackgrounds: true };

describe('pickReminderText', () => {
  it.each<[string, string, number, keyof typeof reminderTexts, number, number]>([
    // key sums: 2025-01-15:asr is 874, preview-0 is 863
    ['2025-01-15:asr', 'wind-down', 0, 'early', 2, 1],
    ['2025-01-15:asr', 'free', 0, 'early', 2, 1],
    ['2025-01-15:asr', 'wind-down', 1, 'snoozed', 3, 2],
    ['2025-01-15:asr', 'prepare', 2, 'snoozed', 0, 0],
    ['2025-01-15:asr', 'late', 0, 'leave', 2, 1],
    ['2025-01-15:asr', 'expired', 0, 'leave', 2, 1],
    ['2025-01-15:asr', 'something-else', 0, 'leave', 2, 1],
    ['preview-0', 'prepare', 0, 'prepare', 3, 2],
    ['preview-1', 'prepare', 0, 'prepare', 0, 0],
  ])('%s in %s after %i snoozes', (key, phase, count, group, index, theme) => {
    expect(pickReminderText(key, phase, count, on)).toEqual({ text: reminderTexts[group][index], theme });
  });

  it('gives entry 0 and theme 0 when variation is off', () => {
    expect(pickReminderText('2025-01-15:asr', 'wind-down', 0, { varyMessages: false, varyBackgrounds: true })).toEqual({
      text: reminderTexts.early[0],
      theme: 1,
    });
    expect(pickReminderText('2025-01-15:asr', 'wind-down', 0, { varyMessages: true, varyBackgrounds: false })).toEqual({
      text: reminderTexts.early[2],
      theme: 0,
    });
  });

  it('counts a character outside the basic plane by its first UTF-16 unit', () => {
    // U+1F601 is D83D DE01; only D83D (55357) counts: 55357 % 4 = 1, % 3 = 1 (both units would give 2, 2).
    expect(pickReminderText('\u{1F601}', 'prepare', 0, on)).toEqual({ text: reminderTexts.prepare[1], theme: 1 });
  });

  it('holds four groups of four distinct texts', () => {
    for (const group of Object.values(reminderTexts)) {
      expect(new Set(group).size).toBe(4);
    }
  });
});

describe('formatMinuteOfDay', () => {
  it.each([
    [0, '\u206812:00 صباحًا\u2069', '00:00'],
    [5, '\u206812:05 صباحًا\u2069', '00:05'],
    [545, '\u20689:05 صباحًا\u2069', '09:05'],
    [720, '\u206812:00 مساءً\u2069', '12:00'],
    [779, '\u206812:59 مساءً\u2069', '12:59'],
    [780, '\u20681:00 مساءً\u2069', '13:00'],
    [1439, '\u206811:59 مساءً\u2069', '23:59'],
    [1440, '\u206812:00 صباحًا\u2069', '24:00'],
  ])('%i minutes', (minutes, twelve, twentyFour) => {
    expect(formatMinuteOfDay(minutes, '12h')).toBe(twelve);
    expect(formatMinuteOfDay(minutes, '24h')).toBe(twentyFour);
  });

  it('uses the 12-hour form for an absent or unknown format', () => {
    expect(formatMinuteOfDay(545, undefined)).toBe('\u20689:05 صباحًا\u2069');
    expect(formatMinuteOfDay(545, '24H')).toBe('\u20689:05 صباحًا\u2069');
  });
});

describe('formatTimeOfDay', () => {
  // 2025-07-01 11:59:59 UTC; Cairo keeps summer time since 2023 (+03:00), which the engine's own
  // 2022 rules get wrong.
  const instant = Date.UTC(2025, 6, 1, 11, 59, 59);

  it('shows the configured zone, dropping seconds', () => {
    expect(formatTimeOfDay(instant, { timeZone: 'Africa/Cairo', timeFormat: '12h' })).toBe('\u20682:59 مساءً\u2069');
    expect(formatTimeOfDay(instant, { timeZone: 'Africa/Cairo', timeFormat: '24h' })).toBe('14:59');
    expect(formatTimeOfDay(instant, { timeZone: 'UTC', timeFormat: '24h' })).toBe('11:59');
    expect(formatTimeOfDay(instant, { timeZone: 'Asia/Kolkata', timeFormat: '24h' })).toBe('17:29');
  });

  it('shows local midnight and noon', () => {
    expect(formatTimeOfDay(Date.UTC(2025, 0, 1, 22, 0), { timeZone: 'Africa/Cairo' })).toBe('\u206812:00 صباحًا\u2069');
    expect(formatTimeOfDay(Date.UTC(2025, 0, 1, 10, 0), { timeZone: 'Africa/Cairo', timeFormat: '24h' })).toBe('12:00');
  });
});
