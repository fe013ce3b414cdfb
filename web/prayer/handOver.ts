// The main window's hand-over of the reminder events (./schedule.ts) to the host, with its retries, its
// stored last failure and its alert.
import { invokeCommand, isDesktopApp } from '../frame/bridge';
import type { Removal } from '../frame/listeners';
import type { HostCommandName } from '../frame/commands';
import { pageStorage } from '../frame/storage';
import { listenEvent } from '../frame/loaders';
import { errorText, LAST_RUNTIME_SCHEDULE_ERROR_KEY, retryHostCall } from '../frame/retry';
import { RUNTIME_EVENT } from '../frame/events';
import { STAGE_LISTEN, STAGE_SEND } from './notices';
import { buildRuntimeSchedule, type RuntimeSchedulePayload, type SchedulePlan } from './schedule';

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
 * One run of the hand-over: builds the list once (empty, and marked as a preview's, while a preview runs), subscribes to fired reminders, and sends the
 * list under the shared retry rule. Returns the run's clean-up, which must run before the next
 * run and when the page goes away; after it, the run sends, retries, stores and shows nothing more.
 */
export function syncRuntimeSchedule(
  inputs: HandOverInputs,
  view: HandOverView,
  services: HandOverServices = defaultServices,
): () => void {
  if (!services.isDesktopApp()) return () => {};

  const paused = inputs.widgetPreview || inputs.finalPreview;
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
    // A preview's empty list stands in for the plan's: the host keeps the ids it fired meanwhile, so
    // none of them fires again when the plan comes back.
    const payload: RuntimeSchedulePayload = { events, preview: paused };
    await services.invokeCommand(SYNC_COMMAND, { payload });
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
