// Values the main window's root derives from its state on every render.
import { firstAfter } from '../../frame/ticks';
import { clockKeyStepMs } from '../../frame/clock';
import type { AppConfig } from '../../prayer/config/model';
import { SETTINGS_IMPORTED_TEXT, SETTINGS_IMPORTED_UNCHANGED_TEXT } from '../../prayer/config/texts';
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

// Every instant of a plan that the pages, the record prompts or the upcoming plan turn on.
const planInstants = [
  'windDownAt',
  'stopWorkAt',
  'leaveHomeAt',
  'arriveAt',
  'adhanAt',
  'estimatedIqamahAt',
  'latestStopWorkAt',
  'latestLeaveHomeAt',
  'availableAgainAt',
  'endsAt',
] as const;

// The instants of the plans the root's key counts.
function* keyedInstants(plans: readonly DayPlan[]): Generator<number> {
  for (const plan of plans) {
    for (const name of planInstants) {
      const at = plan[name];
      if (at !== undefined) yield at;
    }
    // The journey's return stage.
    yield plan.availableAgainAt - plan.mosque.returnMinutes * 60_000;
  }
}

/**
 * What the root derives from the clock, as one key: the minute (the pages' times, the timeline's pin, and
 * the date, which turns only with a minute in every zone) and how many of the plans' instants have come
 * (the upcoming plan, the prompts after an adhan, the journey's stage). While the window is hidden a tick
 * within the same key renders nothing new; a hidden window's key counts quarter hours instead of minutes
 * (clockKeyStepMs), and the window renders the present when it shows again.
 */
export function rootClockKey(instant: number, plans: readonly DayPlan[], hidden = false): string {
  let passed = 0;
  for (const at of keyedInstants(plans)) if (at <= instant) passed += 1;
  return `${Math.floor(instant / clockKeyStepMs(hidden))}|${passed}`;
}

/** The first instant after `instant` at which `rootClockKey` can change: the next minute (hidden: quarter
 * hour) or plan instant. */
export function rootClockChangesAt(instant: number, plans: readonly DayPlan[], hidden = false): number {
  const step = clockKeyStepMs(hidden);
  return Math.min(Math.floor(instant / step) * step + step, firstAfter(instant, keyedInstants(plans)));
}

/**
 * The notice after a settings file went into the draft: the call to save it, unless the draft is then
 * the saved settings, which the settings page compares the same way and offers no save for.
 */
export function importedNotice(imported: AppConfig, saved: AppConfig): string {
  return JSON.stringify(imported) === JSON.stringify(saved) ? SETTINGS_IMPORTED_UNCHANGED_TEXT : SETTINGS_IMPORTED_TEXT;
}
