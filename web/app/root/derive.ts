// Values the main window's root derives from its state on every render.
import type { DayPlan } from '../../prayer/plans';

function twoDigits(value: number): string {
  return value < 10 ? `0${value}` : String(value);
}

/** A duration as H:MM:SS from one hour on, else M:SS; seconds rounded up, never below 0:00. */
export function formatCountdown(ms: number): string {
  const s = Number.isFinite(ms) ? Math.max(0, Math.ceil(ms / 1000)) : 0;
  const seconds = twoDigits(s % 60);
  if (s >= 3600) return `${Math.floor(s / 3600)}:${twoDigits(Math.floor(s / 60) % 60)}:${seconds}`;
  return `${Math.floor(s / 60)}:${seconds}`;
}

/** The first plan whose estimated iqamah is still ahead; the last plan when none is; none without plans. */
export function upcomingPlan(plans: readonly DayPlan[], now: number): DayPlan | undefined {
  return plans.find((plan) => plan.estimatedIqamahAt > now) ?? plans[plans.length - 1];
}

/** The plan the user selected when it is among the plans, else the upcoming one. */
export function shownPlan(
  plans: readonly DayPlan[],
  selectedKey: string | null,
  upcoming: DayPlan | undefined,
): DayPlan | undefined {
  return (selectedKey !== null ? plans.find((plan) => plan.key === selectedKey) : undefined) ?? upcoming;
}
