// The route preview of the next prayer, worked out from the edited draft.
import type { AppConfig } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import { validateConfig } from '../../prayer/config/validate';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import { formatTimeOfDay } from '../../prayer/texts';
import {
  minutesNote,
  returnNote,
  ROUTE_TITLE_PREFIX,
  STEP_LEAVE,
  STEP_PRAYER,
  STEP_PREPARE,
  STEP_RETURN,
  STEP_WIND_DOWN,
} from './texts';

export interface RouteStep {
  caption: string;
  time: string;
  note: string;
}

export interface RoutePreview {
  title: string;
  steps: RouteStep[];
  plan: DayPlan;
  config: AppConfig;
}

const MINUTE_MS = 60_000;

/** The first plan of the draft whose iqamah is still ahead; null when the draft does not validate. */
export function previewPlan(draft: unknown, now: number): { plan: DayPlan; config: AppConfig } | null {
  const config = validateConfig(draft);
  if (!config) return null;
  let plans: DayPlan[];
  try {
    plans = buildDayPlans(now, config);
  } catch {
    return null;
  }
  const plan = plans.find((p) => p.estimatedIqamahAt > now);
  return plan ? { plan, config } : null;
}

/** The title and five steps of the route preview, or null when there is nothing to show. */
export function routePreview(draft: unknown, now: number): RoutePreview | null {
  const found = previewPlan(draft, now);
  if (!found) return null;
  const { plan, config } = found;
  const time = (instant: number) => formatTimeOfDay(instant, config);
  const back = plan.mosque.returnMinutes;
  return {
    title: ROUTE_TITLE_PREFIX + arabicPrayerNames[plan.prayer],
    plan,
    config,
    steps: [
      { caption: STEP_WIND_DOWN, time: time(plan.windDownAt), note: minutesNote(config.lead) },
      { caption: STEP_PREPARE, time: time(plan.stopWorkAt), note: minutesNote(plan.mosque.prepare) },
      { caption: STEP_LEAVE, time: time(plan.leaveHomeAt), note: minutesNote(plan.mosque.travel) },
      { caption: STEP_PRAYER, time: time(plan.adhanAt), note: '' },
      {
        caption: STEP_RETURN,
        time: time(plan.availableAgainAt - back * MINUTE_MS),
        note: returnNote(back, time(plan.availableAgainAt)),
      },
    ],
  };
}
