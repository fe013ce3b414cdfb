// The statistics page's figures: the Saturday-to-Friday week, the totals and the awards since the
// tracking start, the week's mosque figures, the route estimates and the grid's cell states. Everything
// here is computed from the user's records and the day plans; nothing is measured.
import { prayerIds, type AppConfig, type PrayerId } from '../../prayer/config/model';
import { addDaysToDateKey, parseDateKey } from '../../prayer/dates';
import type { MissedMap } from '../../prayer/missed';
import { plansForDateKey, type DayPlan } from '../../prayer/plans';
import type { PrayerRecord, PrayerRecordMap, RecordPlace } from '../../prayer/records';
import { awardOfDay, recordsByDate, type DayAward } from '../celebrations/awards';

const DAY_MS = 86_400_000;

/** 12:00 UTC of the date: the instant at which dates are counted and written. */
export function noonUtc(key: string): number {
  const date = parseDateKey(key);
  return date ? Date.UTC(date.year, date.month - 1, date.day, 12) : Number.NaN;
}

/** The Saturday on or before the date. */
export function weekStartOf(key: string): string {
  const weekday = new Date(noonUtc(key)).getUTCDay();
  return addDaysToDateKey(key, -((weekday + 1) % 7));
}

/** The seven dates of the week that starts on `start`, Saturday to Friday. */
export function weekDateKeys(start: string): string[] {
  return Array.from({ length: 7 }, (_, i) => addDaysToDateKey(start, i));
}

/** The week start `weeks` weeks later (earlier when negative). */
export function addWeeks(start: string, weeks: number): string {
  return addDaysToDateKey(start, weeks * 7);
}

/** Whole days from one date to another, counted from noon to noon. */
export function daysBetween(from: string, to: string): number {
  return Math.round((noonUtc(to) - noonUtc(from)) / DAY_MS);
}

function atTheMosque(record: PrayerRecord): boolean {
  return record.place === 'mosque';
}

/** The records of each date, built once per records map. */
export type RecordsByDate = ReadonlyMap<string, readonly PrayerRecord[]>;

export function indexRecords(records: PrayerRecordMap): RecordsByDate {
  return recordsByDate(records);
}

export function awardOn(byDate: RecordsByDate, date: string): DayAward | null {
  return awardOfDay(byDate.get(date) ?? []);
}

export interface TrackingTotals {
  confirmed: number;
  due: number;
  streak: number;
}

/**
 * Since the tracking start: the records dated from the start to today (make-ups included), the prayers
 * due (five for each whole day before today and today's prayers whose adhan has passed), and the run of
 * complete days back from today, or from yesterday while today is not complete.
 */
export function trackingTotals(
  byDate: RecordsByDate,
  start: string,
  today: string,
  todayPlans: readonly DayPlan[],
  now: number,
): TrackingTotals {
  let confirmed = 0;
  for (const [date, list] of byDate) if (date >= start && date <= today) confirmed += list.length;
  const dueToday = todayPlans.filter((plan) => plan.adhanAt <= now).length;
  const due = Math.max(0, daysBetween(start, today)) * 5 + dueToday;
  let day = awardOn(byDate, today) ? today : addDaysToDateKey(today, -1);
  let streak = 0;
  while (day >= start && awardOn(byDate, day)) {
    streak += 1;
    day = addDaysToDateKey(day, -1);
  }
  return { confirmed, due, streak };
}

/** The complete days from the tracking start to today, by award. */
export function awardCounts(byDate: RecordsByDate, start: string, today: string): Record<DayAward, number> {
  const counts = { silver: 0, gold: 0 };
  for (const [date, list] of byDate) {
    if (date < start || date > today) continue;
    const award = awardOfDay(list);
    if (award) counts[award] += 1;
  }
  return counts;
}

export type DetailField = 'caughtTakbir' | 'firstRow' | 'adhkar' | 'sunnah';

export interface DetailCount {
  field: DetailField;
  /** Records with the field given as a boolean, and those where it is true. */
  given: number;
  yes: number;
}

function countDetail(records: readonly PrayerRecord[], field: DetailField): DetailCount {
  let given = 0;
  let yes = 0;
  for (const record of records) {
    const value = record[field];
    if (typeof value !== 'boolean') continue;
    given += 1;
    if (value) yes += 1;
  }
  return { field, given, yes };
}

export interface RankingRow {
  prayer: PrayerId;
  count: number;
}

export interface WeekFigures {
  dates: string[];
  /** The week's records (W) and its mosque records (M). */
  recorded: number;
  mosque: number;
  /** The week's plans whose adhan is at or before now. */
  due: number;
  /** round(M / W × 100), or null when W is 0. */
  mosquePercent: number | null;
  /** W / due × 100, 0 when nothing is due. */
  progress: number;
  /** The week's days with five records and no make-up, by award. */
  awards: Map<string, DayAward>;
  extras: DetailCount[];
  firstRow: DetailCount;
  takbir: DetailCount;
  reservedMinutes: number;
  dailyMinutes: number;
  /** From the one-way distance; null without one. */
  walkedMeters: number | null;
  steps: number | null;
  ranking: RankingRow[];
}

/** The minutes a mosque record reserved: its stored route, else its plan's span, else 0. */
export function reservedMinutesOf(record: PrayerRecord, plan: DayPlan | undefined): number {
  if (record.route) return record.route.reservedMinutes;
  return plan ? Math.round((plan.availableAgainAt - plan.windDownAt) / 60_000) : 0;
}

export function planFor(config: AppConfig, key: string): DayPlan | undefined {
  return plansForDateKey(key.slice(0, 10), config).find((plan) => plan.key === key);
}

export function weekFigures(input: {
  byDate: RecordsByDate;
  weekStart: string;
  today: string;
  now: number;
  config: AppConfig;
  distanceMeters: number | null;
}): WeekFigures {
  const { byDate, weekStart, today, now, config, distanceMeters } = input;
  const dates = weekDateKeys(weekStart);
  const week: PrayerRecord[] = [];
  const awards = new Map<string, DayAward>();
  let due = 0;
  for (const date of dates) {
    const list = byDate.get(date) ?? [];
    week.push(...list);
    const award = awardOfDay(list);
    if (award) awards.set(date, award);
    due += plansForDateKey(date, config).filter((plan) => plan.adhanAt <= now).length;
  }
  const atMosque = week.filter(atTheMosque);
  const recorded = week.length;
  const mosque = atMosque.length;

  const reservedMinutes = atMosque.reduce(
    (sum, record) => sum + reservedMinutesOf(record, planFor(config, record.key)),
    0,
  );
  const passed = dates.filter((date) => date <= today).length;
  const walkedMeters = distanceMeters === null ? null : mosque * distanceMeters * 2;

  const ranking = prayerIds
    .map((prayer) => ({ prayer, count: atMosque.filter((record) => record.prayer === prayer).length }))
    // Array.prototype.sort is stable: ties keep the prayer order.
    .sort((a, b) => b.count - a.count);

  return {
    dates,
    recorded,
    mosque,
    due,
    mosquePercent: recorded === 0 ? null : Math.round((mosque / recorded) * 100),
    progress: due === 0 ? 0 : (recorded / due) * 100,
    awards,
    extras: [
      countDetail(atMosque, 'caughtTakbir'),
      countDetail(atMosque, 'firstRow'),
      countDetail(week, 'adhkar'),
      countDetail(week, 'sunnah'),
    ],
    firstRow: countDetail(atMosque, 'firstRow'),
    takbir: countDetail(atMosque, 'caughtTakbir'),
    reservedMinutes,
    dailyMinutes: Math.round(reservedMinutes / Math.max(1, passed)),
    walkedMeters,
    steps: walkedMeters === null ? null : Math.round(walkedMeters / 0.7),
    ranking,
  };
}

export type CellVerb = 'edit' | 'review' | 'record';

export interface CellState {
  key: string;
  prayer: PrayerId;
  disabled: boolean;
  needsReview: boolean;
  missed: boolean;
  record: PrayerRecord | undefined;
  /** The record's place, or "unknown" without a record. */
  look: RecordPlace | 'unknown';
  makeup: boolean;
  verb: CellVerb;
  icon: 'mosque' | 'home' | 'location_on' | 'schedule' | 'remove_circle_outline' | 'radio_button_unchecked';
}

const placeIcons = { mosque: 'mosque', home: 'home', other: 'location_on' } as const;

/** The five cells of one day of the grid. */
export function dayCells(input: {
  date: string;
  today: string;
  now: number;
  config: AppConfig;
  records: PrayerRecordMap;
  missedPrayers: MissedMap;
}): CellState[] {
  const { date, today, now, config, records, missedPrayers } = input;
  const plans = plansForDateKey(date, config);
  return prayerIds.map((prayer) => {
    const key = `${date}:${prayer}`;
    const plan = plans.find((p) => p.key === key);
    const record = Object.prototype.hasOwnProperty.call(records, key) ? records[key] : undefined;
    const missed = Object.prototype.hasOwnProperty.call(missedPrayers, key);
    const disabled = !plan || plan.adhanAt > now;
    const past = date < today;
    let icon: CellState['icon'];
    if (record) icon = placeIcons[record.place];
    else if (disabled) icon = 'schedule';
    else if (missed) icon = 'remove_circle_outline';
    else icon = 'radio_button_unchecked';
    return {
      key,
      prayer,
      disabled,
      needsReview: !record && past && !missed,
      missed,
      record,
      look: record ? record.place : 'unknown',
      makeup: record?.timing === 'makeup',
      verb: record ? 'edit' : past ? 'review' : 'record',
      icon,
    };
  });
}
