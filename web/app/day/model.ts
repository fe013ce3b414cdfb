// The day page's figures: the five journey stages of a plan, the 24-hour bar's pieces and the free time
// between journeys. Pure functions of the plans; the page draws them.
import { dateKeyInZone, minuteOfDayInZone } from '../../prayer/dates';
import type { DayPlan } from '../../prayer/plans';

/** Stage indices: 0 wind-down, 1 preparation and the way, 2 adhan, 3 estimated iqamah, 4 return. */
export const STAGE_COUNT = 5;

/** The five stage start instants. */
export function journeyStageStarts(plan: DayPlan): number[] {
  return [
    plan.windDownAt,
    plan.stopWorkAt,
    plan.adhanAt,
    plan.estimatedIqamahAt,
    plan.availableAgainAt - plan.mosque.returnMinutes * 60_000,
  ];
}

/** The stage under way at t: none (-1) before the wind-down and from the return on; else the latest started. */
export function activeJourneyStage(plan: DayPlan, t: number): number {
  if (t < plan.windDownAt || t >= plan.availableAgainAt) return -1;
  const starts = journeyStageStarts(plan);
  let active = 0;
  for (let i = 0; i < starts.length; i += 1) if (starts[i] <= t) active = i;
  return active;
}

/** Minutes between two instants, rounded to whole minutes. */
export function minutesBetween(from: number, to: number): number {
  return Math.round((to - from) / 60_000);
}

export interface TimelinePiece {
  start: number; // minute of the day, 0..1440
  end: number;
  plan?: DayPlan; // absent for a free stretch
}

/**
 * Today's bar: free stretches and journeys in order over the 1440 minutes. A journey that began the day
 * before starts at 00:00, one that ends the next day runs to 24:00, and a later journey starts where an
 * overlapping earlier one ended; pieces without width are left out.
 */
export function timelinePieces(today: readonly DayPlan[], zone: string): TimelinePiece[] {
  const pieces: TimelinePiece[] = [];
  const add = (piece: TimelinePiece) => {
    if (piece.end > piece.start) pieces.push(piece);
  };
  let cursor = 0;
  for (const plan of today) {
    const windDownSameDay = dateKeyInZone(plan.windDownAt, zone) === plan.dateKey;
    const availableSameDay = dateKeyInZone(plan.availableAgainAt, zone) === plan.dateKey;
    const start = Math.max(cursor, windDownSameDay ? minuteOfDayInZone(plan.windDownAt, zone) : 0);
    const end = availableSameDay ? minuteOfDayInZone(plan.availableAgainAt, zone) : 1440;
    add({ start: cursor, end: start });
    add({ start, end, plan });
    cursor = Math.max(cursor, end);
  }
  add({ start: cursor, end: 1440 });
  return pieces;
}

/** What decides the bar's pieces: the time format and today's journeys. */
export function timelineSignature(today: readonly DayPlan[], timeFormat: string): string {
  return [timeFormat, ...today.map((p) => `${p.key}:${p.windDownAt}:${p.availableAgainAt}`)].join('|');
}

export interface GapChip {
  from: DayPlan;
  to: DayPlan;
  minutes: number; // never below 0
}

/** The free time after each of today's journeys until the next; the last one measures to tomorrow's fajr. */
export function gapChips(today: readonly DayPlan[], plans: readonly DayPlan[]): GapChip[] {
  const chips: GapChip[] = [];
  today.forEach((plan, i) => {
    const next =
      i + 1 < today.length
        ? today[i + 1]
        : plans.find((other) => other.dateKey !== plan.dateKey && other.prayer === 'fajr');
    if (!next) return;
    chips.push({ from: plan, to: next, minutes: Math.max(0, minutesBetween(plan.availableAgainAt, next.windDownAt)) });
  });
  return chips;
}
