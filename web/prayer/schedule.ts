// The reminder events the host fires, built from the plans, and the main window's hand-over of
// that list to the host with its retries, its stored last failure and its alert.
import { arabicPrayerNames } from './config/texts';
import type { DayPlan } from './plans';
import { invokeCommand, isDesktopApp } from '../frame/bridge';
import type { Removal } from '../frame/listeners';
import type { HostCommandName } from '../frame/commands';
import { pageStorage } from '../frame/storage';
import { listenEvent } from '../frame/loaders';
import { errorText, LAST_RUNTIME_SCHEDULE_ERROR_KEY, retryHostCall } from '../frame/retry';
import { STAGE_LISTEN, STAGE_SEND, reminderEventBody, reminderEventTitle } from './notices';
import { RUNTIME_EVENT } from '../frame/events';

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
}

type SchedulePlan = Pick<DayPlan, 'key' | 'prayer' | 'mosque' | 'windDownAt' | 'adhanAt' | 'availableAgainAt'>;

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

// --- Hand-over ----------------------------------------------------------------------------------

export const SYNC_COMMAND = 'sync_runtime_schedule_command';

export interface ScheduleAlert {
  stage: string;
  detail: string;
}

export interface ScheduleFailureRecord extends ScheduleAlert {
  at: number;
  eventCount: number;
}

export interface HandOverInputs {
  plans: readonly SchedulePlan[];
  records: Readonly<Record<string, unknown>>;
  strictStyle: string;
  demoClock: boolean;
  widgetPreview: boolean;
  finalPreview: boolean;
}

export interface HandOverView {
  /** A reminder fired: set the page's clock to now so it re-renders at once. */
  refreshClock(): void;
  showAlert(alert: ScheduleAlert): void;
  clearAlert(): void;
}

export interface HandOverServices {
  isDesktopApp(): boolean;
  invokeCommand(name: HostCommandName, args: Record<string, unknown>): Promise<unknown>;
  listenEvent(name: string, handler: (payload: unknown) => void): Promise<Removal>;
  storage(): Pick<Storage, 'setItem'> | null | undefined;
  /** Wall clock of the failure record; never the demo clock. */
  now(): number;
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const defaultServices: HandOverServices = {
  isDesktopApp,
  invokeCommand: (name, args) => invokeCommand(name, args),
  listenEvent: (name, handler) => listenEvent(name, handler),
  storage: pageStorage,
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

function endSubscription(off: Removal): void {
  try {
    const result = off();
    if (result instanceof Promise) result.catch(() => {});
  } catch {
    // the subscription is gone either way
  }
}

/**
 * One run of the hand-over: builds the list once, subscribes to fired reminders, and sends the
 * list under the shared retry rule. Returns the run's clean-up, which must run before the next
 * run and when the page goes away; after it, the run sends, retries, stores and shows nothing more.
 */
export function syncRuntimeSchedule(
  inputs: HandOverInputs,
  view: HandOverView,
  services: HandOverServices = defaultServices,
): () => void {
  if (!services.isDesktopApp()) return () => {};

  const paused = inputs.demoClock || inputs.widgetPreview || inputs.finalPreview;
  const events = paused ? [] : buildRuntimeSchedule(inputs.plans, inputs.records, inputs.strictStyle);
  let ended = false;
  let unlisten: Removal | null = null;
  let stage = STAGE_LISTEN;

  const attempt = async (): Promise<void> => {
    stage = STAGE_LISTEN;
    if (!unlisten) {
      const off = await services.listenEvent(RUNTIME_EVENT, () => view.refreshClock());
      if (ended) {
        endSubscription(off);
        return;
      }
      unlisten = off;
    }
    stage = STAGE_SEND;
    if (ended) return;
    await services.invokeCommand(SYNC_COMMAND, { payload: { events } });
  };

  const run = retryHostCall(attempt, {
    failureKey: LAST_RUNTIME_SCHEDULE_ERROR_KEY,
    failureRecord: (error): ScheduleFailureRecord => ({
      stage,
      detail: errorText(error),
      at: services.now(),
      eventCount: events.length,
    }),
    storage: services.storage() ?? null,
    now: services.now,
    setTimeout: services.setTimeout,
    clearTimeout: services.clearTimeout,
  });

  void run.outcome.then((outcome) => {
    if (ended) return;
    if (outcome.ok) view.clearAlert();
    else if (!outcome.cancelled) view.showAlert({ stage, detail: errorText(outcome.error) });
  });

  return () => {
    ended = true;
    run.cancel();
    if (unlisten) endSubscription(unlisten);
    unlisten = null;
  };
}
