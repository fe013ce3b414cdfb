// The day award: a date on which all five prayers are recorded, none of them as a make-up, earns a star,
// gold when all five were at the mosque, silver otherwise. The celebrations and the statistics page
// both count by this one rule.
import type { PrayerRecord } from '../../prayer/records';

export type DayAward = 'gold' | 'silver';

/** The award of one date's records, or null when the day is not complete. */
export function awardOfDay(records: readonly Pick<PrayerRecord, 'place' | 'timing'>[]): DayAward | null {
  if (records.length !== 5 || records.some((record) => record.timing === 'makeup')) return null;
  return records.every((record) => record.place === 'mosque') ? 'gold' : 'silver';
}

/** The records grouped by their date, dates in the order they first appear. */
export function recordsByDate<T extends Pick<PrayerRecord, 'dateKey'>>(
  records: Readonly<Record<string, T>>,
): Map<string, T[]> {
  const byDate = new Map<string, T[]>();
  for (const record of Object.values(records)) {
    const list = byDate.get(record.dateKey);
    if (list) list.push(record);
    else byDate.set(record.dateKey, [record]);
  }
  return byDate;
}

/** Every complete date of the records with its award, in the order the dates first appear. */
export function dayAwards(records: Readonly<Record<string, PrayerRecord>>): Map<string, DayAward> {
  const awards = new Map<string, DayAward>();
  for (const [date, list] of recordsByDate(records)) {
    const award = awardOfDay(list);
    if (award) awards.set(date, award);
  }
  return awards;
}

/** How long a celebration overlay stays. */
export const CELEBRATION_DURATION_MS = 5200;

/**
 * What to celebrate when the awards change from `before` to `after`: the first date of `after` whose
 * award is new or differs (silver and gold either way), or null. A day that lost its award is nothing
 * to celebrate.
 */
export function newAward(
  before: ReadonlyMap<string, DayAward>,
  after: ReadonlyMap<string, DayAward>,
): { date: string; award: DayAward } | null {
  for (const [date, award] of after) {
    if (before.get(date) !== award) return { date, award };
  }
  return null;
}
