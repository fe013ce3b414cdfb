import { describe, expect, it } from 'vitest';
import { defaultConfig, prayerIds, type PrayerId } from '../../prayer/config/model';
import { plansForDateKey } from '../../prayer/plans';
import type { PrayerRecord, PrayerRecordMap, RecordPlace } from '../../prayer/records';
import { dayAwards } from '../celebrations/awards';
import {
  awardCounts,
  dayCells,
  daysBetween,
  indexRecords,
  planFor,
  trackingTotals,
  weekDateKeys,
  weekFigures,
  weekStartOf,
} from './model';

const config = { ...structuredClone(defaultConfig), timeZone: 'Africa/Cairo' };
// Wednesday 2026-12-16, 23:30 in Cairo (UTC+2): every prayer of the day has had its adhan.
const LATE = Date.UTC(2026, 11, 16, 21, 30);
// The same day at 02:00 in Cairo: no prayer of the day is due yet.
const EARLY = Date.UTC(2026, 11, 16, 0, 0);
const TODAY = '2026-12-16';

type Extra = Partial<Pick<PrayerRecord, 'timing' | 'firstRow' | 'caughtTakbir' | 'adhkar' | 'sunnah' | 'route'>>;

function rec(date: string, prayer: PrayerId, place: RecordPlace, extra: Extra = {}): PrayerRecord {
  return {
    key: `${date}:${prayer}`,
    dateKey: date,
    prayer,
    place,
    recordedAt: Date.parse(`${date}T10:00:00Z`),
    route: { reservedMinutes: 40, walkingMinutes: 6 },
    ...extra,
  };
}

function day(date: string, places: RecordPlace[], extras: Partial<Record<PrayerId, Extra>> = {}): PrayerRecord[] {
  return places.map((place, i) => rec(date, prayerIds[i], place, extras[prayerIds[i]]));
}

const M: RecordPlace = 'mosque';
const H: RecordPlace = 'home';

function mapOf(list: PrayerRecord[]): PrayerRecordMap {
  return Object.fromEntries(list.map((r) => [r.key, r]));
}

// The seeded week (Saturday 12-12 to Friday 12-18) and the days around it:
// 12-09 gold but before the tracking start, 12-11 silver (previous week), 12-12 gold, 12-13 silver,
// 12-14 five records with a make-up (incomplete), 12-15 gold, 12-16 (today) two records.
const seeded = mapOf([
  ...day('2026-12-09', [M, M, M, M, M]),
  ...day('2026-12-11', [H, H, H, H, H]),
  ...day('2026-12-12', [M, M, M, M, M], {
    fajr: { firstRow: true, caughtTakbir: true },
    dhuhr: { firstRow: false },
    asr: { firstRow: true, route: undefined },
  }),
  ...day('2026-12-13', [M, M, M, M, H], { isha: { adhkar: true, firstRow: true } }),
  ...day('2026-12-14', [M, M, M, M, M], { isha: { timing: 'makeup' } }),
  ...day('2026-12-15', [M, M, M, M, M]),
  ...day('2026-12-16', [M, H]),
]);
// A record's route is optional: the one left without it counts its plan's span.
delete seeded['2026-12-12:asr'].route;

describe('the week', () => {
  it.each([
    ['2026-12-12', '2026-12-12'], // a Saturday starts its own week
    ['2026-12-16', '2026-12-12'],
    ['2026-12-18', '2026-12-12'], // Friday ends it
    ['2026-12-19', '2026-12-19'],
    ['2027-01-01', '2026-12-26'], // across the year's end
    ['2024-03-01', '2024-02-24'], // across a leap February
  ])('the week of %s starts on %s', (date, start) => {
    expect(weekStartOf(date)).toBe(start);
  });

  it('runs Saturday to Friday', () => {
    expect(weekDateKeys('2026-12-26')).toEqual([
      '2026-12-26',
      '2026-12-27',
      '2026-12-28',
      '2026-12-29',
      '2026-12-30',
      '2026-12-31',
      '2027-01-01',
    ]);
    expect(daysBetween('2026-03-28', '2026-03-30')).toBe(2);
  });
});

describe('totals since the tracking start', () => {
  const byDate = indexRecords(seeded);
  const todayPlans = plansForDateKey(TODAY, config);

  it.each([
    // start, now, confirmed, due, streak, silver, gold
    ['2026-12-10', LATE, 27, 35, 1, 2, 2],
    ['2026-12-10', EARLY, 27, 30, 1, 2, 2],
    // a moved start: 12-14 and before no longer count, and the streak stops at the start
    ['2026-12-15', LATE, 7, 10, 1, 0, 1],
    // a start of today: only today's prayers whose adhan passed are due
    ['2026-12-16', LATE, 2, 5, 0, 0, 0],
    ['2026-12-16', EARLY, 2, 0, 0, 0, 0],
    // an early start counts every day back to it, complete days before it included
    ['2026-12-01', LATE, 32, 80, 1, 2, 3],
  ])(
    'from %s at %s: %i of %i, streak %i, %i silver and %i gold',
    (start, now, confirmed, due, streak, silver, gold) => {
      expect(trackingTotals(byDate, start, TODAY, todayPlans, now)).toEqual({ confirmed, due, streak });
      expect(awardCounts(byDate, start, TODAY)).toEqual({ silver, gold });
    },
  );

  it('counts the streak from today once today is complete, and a make-up day ends it', () => {
    const records = mapOf([
      ...day('2026-12-13', [M, M, M, M, M]),
      ...day('2026-12-14', [M, M, M, M, M], { asr: { timing: 'makeup' } }),
      ...day('2026-12-15', [H, M, M, M, M]),
      ...day('2026-12-16', [M, M, M, M, M]),
    ]);
    expect(trackingTotals(indexRecords(records), '2026-12-01', TODAY, [], LATE).streak).toBe(2);
    // Without today's fifth record the run starts at yesterday and is one day long.
    delete records['2026-12-16:isha'];
    expect(trackingTotals(indexRecords(records), '2026-12-01', TODAY, [], LATE).streak).toBe(1);
  });
});

describe('the figures of the seeded week', () => {
  const week = weekFigures({
    byDate: indexRecords(seeded),
    weekStart: '2026-12-12',
    today: TODAY,
    now: LATE,
    config,
    distanceMeters: 500,
  });

  it('counts records, mosque records and prayers due', () => {
    expect([week.recorded, week.mosque, week.due]).toEqual([22, 20, 25]);
    expect(week.mosquePercent).toBe(91);
    expect(week.progress).toBeCloseTo(88, 10);
  });

  it('finds the complete days: gold, silver, and not the make-up day', () => {
    expect([...week.awards]).toEqual([
      ['2026-12-12', 'gold'],
      ['2026-12-13', 'silver'],
      ['2026-12-15', 'gold'],
    ]);
  });

  it('counts the optional details among the right records', () => {
    expect(week.extras).toEqual([
      { field: 'caughtTakbir', given: 1, yes: 1 },
      // the first row is counted among mosque records only: the home record's answer is left out
      { field: 'firstRow', given: 3, yes: 2 },
      { field: 'adhkar', given: 1, yes: 1 },
      { field: 'sunnah', given: 0, yes: 0 },
    ]);
  });

  it('estimates minutes and walking from routes, plans and the distance', () => {
    const asr = planFor(config, '2026-12-12:asr')!;
    const fromPlan = Math.round((asr.availableAgainAt - asr.windDownAt) / 60_000);
    expect(week.reservedMinutes).toBe(19 * 40 + fromPlan);
    expect(week.dailyMinutes).toBe(Math.round((19 * 40 + fromPlan) / 5));
    expect(week.walkedMeters).toBe(20_000);
    expect(week.steps).toBe(28_571);
  });

  it('ranks the prayers by mosque records, ties in prayer order', () => {
    expect(week.ranking.map((row) => [row.prayer, row.count])).toEqual([
      ['fajr', 5],
      ['dhuhr', 4],
      ['asr', 4],
      ['maghrib', 4],
      ['isha', 3],
    ]);
  });

  it.each([
    // mosque records, distance, metres, steps
    [3, 500, 3000, 4286],
    [1, 100_000, 200_000, 285_714],
    [2, null, null, null],
  ])('%i mosque records at %s m walk %s m in %s steps', (count, distance, meters, steps) => {
    const records = mapOf(day('2026-12-12', Array<RecordPlace>(count).fill(M)));
    const figures = weekFigures({
      byDate: indexRecords(records),
      weekStart: '2026-12-12',
      today: TODAY,
      now: LATE,
      config,
      distanceMeters: distance,
    });
    expect([figures.walkedMeters, figures.steps]).toEqual([meters, steps]);
  });

  it('shows an empty week as nothing recorded of what was due', () => {
    const empty = weekFigures({
      byDate: new Map(),
      weekStart: '2026-12-12',
      today: TODAY,
      now: EARLY,
      config,
      distanceMeters: null,
    });
    expect([empty.recorded, empty.due, empty.mosquePercent, empty.progress, empty.reservedMinutes]).toEqual([
      0,
      20,
      null,
      0,
      0,
    ]);
    expect(empty.dailyMinutes).toBe(0);
  });
});

describe('grid cells', () => {
  const cells = (date: string, records: PrayerRecordMap, missed: Record<string, { at: number }> = {}) =>
    dayCells({ date, today: TODAY, now: EARLY, config, records, missedPrayers: missed });

  it('marks records by place and make-up, and past days without a record for review', () => {
    const list = cells('2026-12-14', seeded);
    expect(list.map((c) => [c.look, c.makeup, c.verb, c.icon])).toEqual([
      ['mosque', false, 'edit', 'mosque'],
      ['mosque', false, 'edit', 'mosque'],
      ['mosque', false, 'edit', 'mosque'],
      ['mosque', false, 'edit', 'mosque'],
      ['mosque', true, 'edit', 'mosque'],
    ]);
    const past = cells('2026-12-05', {}, { '2026-12-05:asr': { at: 1 } });
    expect(past.map((c) => [c.needsReview, c.verb, c.icon])).toEqual([
      [true, 'review', 'radio_button_unchecked'],
      [true, 'review', 'radio_button_unchecked'],
      [false, 'review', 'remove_circle_outline'],
      [true, 'review', 'radio_button_unchecked'],
      [true, 'review', 'radio_button_unchecked'],
    ]);
  });

  it('disables the prayers still ahead and those without a plan', () => {
    const today = cells(TODAY, seeded);
    // At 02:00 nothing of today is due: recorded prayers show their place, the others a clock.
    expect(today.map((c) => [c.disabled, c.icon, c.verb])).toEqual([
      [true, 'mosque', 'edit'],
      [true, 'home', 'edit'],
      [true, 'schedule', 'record'],
      [true, 'schedule', 'record'],
      [true, 'schedule', 'record'],
    ]);
    expect(cells('2026-02-30', {}).every((c) => c.disabled)).toBe(true);
  });
});

describe('day awards', () => {
  it('awards only five records without a make-up, gold only when all five were at the mosque', () => {
    expect([...dayAwards(seeded)]).toEqual([
      ['2026-12-09', 'gold'],
      ['2026-12-11', 'silver'],
      ['2026-12-12', 'gold'],
      ['2026-12-13', 'silver'],
      ['2026-12-15', 'gold'],
    ]);
  });
});
