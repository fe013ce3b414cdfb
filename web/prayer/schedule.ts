// The reminder events the host fires, built from the plans (the main window hands them over in
// ./handOver.ts).
import { arabicPrayerNames } from './config/texts';
import type { DayPlan } from './plans';
import { reminderEventBody, reminderEventTitle } from './notices';

/** One reminder event as the page sends it; `sound` is never sent (the host reads it as none). */
export interface RuntimeScheduledEvent {
  id: string;
  prayer: string | null;
  atMs: number;
  expiresAtMs: number | null;
  title: string;
  body: string;
  playSound: boolean;
  sound?: string | null;
  playFullAdhan: boolean;
  startFocus: boolean;
  showStrict: boolean;
  finalExperimental: boolean;
  strictStyle: string | null;
}

export interface RuntimeSchedulePayload {
  events: RuntimeScheduledEvent[];
  /** The list stands in for the plan's while a preview runs (the host then forgets no fired id). */
  preview?: boolean;
}

export type SchedulePlan = Pick<DayPlan, 'key' | 'prayer' | 'mosque' | 'windDownAt' | 'adhanAt' | 'availableAgainAt'>;

/**
 * Two events per plan without a record: the wind-down event shows the countdown widget until
 * the adhan; the adhan event lasts until the user is back, and the host leaves the windows to the
 * prayer screen. Ids carry what makes an event distinct, since the host fires each id once.
 */
export function buildRuntimeSchedule(
  plans: readonly SchedulePlan[],
  records: Readonly<Record<string, unknown>> | null | undefined,
  style: string,
): RuntimeScheduledEvent[] {
  const events: RuntimeScheduledEvent[] = [];
  for (const plan of plans) {
    if (records && Object.prototype.hasOwnProperty.call(records, plan.key)) continue;
    const title = reminderEventTitle(arabicPrayerNames[plan.prayer]);
    const body = reminderEventBody(plan.mosque.name);
    events.push({
      id: `${plan.key}:strict-side:${style}:${plan.windDownAt}`,
      prayer: plan.prayer,
      atMs: plan.windDownAt,
      expiresAtMs: plan.adhanAt,
      title,
      body,
      playSound: false,
      playFullAdhan: false,
      startFocus: false,
      showStrict: true,
      finalExperimental: false,
      strictStyle: style,
    });
    events.push({
      id: `${plan.key}:strict-adhan:${plan.adhanAt}`,
      prayer: plan.prayer,
      atMs: plan.adhanAt,
      expiresAtMs: plan.availableAgainAt,
      title,
      body,
      playSound: false,
      playFullAdhan: false,
      startFocus: true,
      showStrict: false,
      finalExperimental: true,
      strictStyle: style,
    });
  }
  return events;
}
