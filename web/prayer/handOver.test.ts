import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildDayPlans, clearPlanCache } from './plans';
import { LAST_RUNTIME_SCHEDULE_ERROR_KEY as LAST_ERROR_STORAGE_KEY } from '../frame/retry';
import { syncRuntimeSchedule, type HandOverInputs, type HandOverServices, type ScheduleAlert } from './handOver';
import { buildRuntimeSchedule } from './schedule';
import { STAGE_LISTEN, STAGE_SEND } from './notices';
import { fixture, NOW } from './test-support/scheduleFixture';

beforeEach(() => clearPlanCache());

interface FakeHost {
  services: HandOverServices;
  sends: { at: number; args: Record<string, unknown> }[];
  listens: number;
  unlistens: number;
  stored: string[];
  fire(): void;
}

function fakeHost(
  options: {
    desktop?: boolean;
    send?: (n: number) => Promise<unknown>;
    listen?: (n: number) => Promise<void>;
  } = {},
): FakeHost {
  const handlers = new Set<(payload: unknown) => void>();
  const host: FakeHost = {
    sends: [],
    listens: 0,
    unlistens: 0,
    stored: [],
    fire: () => handlers.forEach((h) => h({ id: 'x' })),
    services: {
      isDesktopApp: () => options.desktop ?? true,
      invokeCommand: async (name, args) => {
        expect(name).toBe('sync_runtime_schedule_command');
        host.sends.push({ at: Date.now(), args });
        return options.send ? options.send(host.sends.length) : null;
      },
      listenEvent: async (name, handler) => {
        expect(name).toBe('prayer-runtime-event');
        host.listens += 1;
        if (options.listen) await options.listen(host.listens);
        handlers.add(handler);
        return () => {
          host.unlistens += 1;
          handlers.delete(handler);
        };
      },
      storage: () => ({
        setItem: (key: string, value: string) => {
          expect(key).toBe(LAST_ERROR_STORAGE_KEY);
          host.stored.push(value);
        },
      }),
      now: () => Date.now(),
      setTimeout: (fn, ms) => setTimeout(fn, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
  };
  return host;
}

function fakeView() {
  const alerts: (ScheduleAlert | null)[] = [];
  return {
    alerts,
    refreshes: 0,
    refreshClock() {
      this.refreshes += 1;
    },
    showAlert: (alert: ScheduleAlert) => void alerts.push(alert),
    clearAlert: () => void alerts.push(null),
  };
}

const inputs: HandOverInputs = {
  plans: buildDayPlans(NOW, fixture),
  records: {},
  strictStyle: 'ring',
  widgetPreview: false,
  finalPreview: false,
};

describe('syncRuntimeSchedule', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
  });
  afterEach(() => vi.useRealTimers());

  it('does nothing outside the desktop application', async () => {
    const host = fakeHost({ desktop: false });
    const view = fakeView();
    syncRuntimeSchedule(inputs, view, host.services)();
    await vi.runAllTimersAsync();
    expect([host.sends.length, host.listens, view.alerts.length]).toEqual([0, 0, 0]);
  });

  it('subscribes, sends the whole list once and clears the alert', async () => {
    const host = fakeHost();
    const view = fakeView();
    const cleanUp = syncRuntimeSchedule(inputs, view, host.services);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.sends).toHaveLength(1);
    expect(host.sends[0].args).toEqual({
      payload: { events: buildRuntimeSchedule(inputs.plans, {}, 'ring'), preview: false },
    });
    expect(view.alerts).toEqual([null]);
    host.fire();
    expect(view.refreshes).toBe(1);
    cleanUp();
    expect(host.unlistens).toBe(1);
    host.fire();
    expect(view.refreshes).toBe(1);
  });

  it.each([
    ['widget preview', { widgetPreview: true }],
    ['prayer-screen preview', { finalPreview: true }],
  ])("sends an empty list marked as a preview's while the %s runs", async (_name, flags) => {
    const host = fakeHost();
    syncRuntimeSchedule({ ...inputs, ...flags }, fakeView(), host.services);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.sends.map((s) => s.args)).toEqual([{ payload: { events: [], preview: true } }]);
  });

  it('retries after 600 ms and 1,200 ms, stores each failure and alerts after the third', async () => {
    const host = fakeHost({ send: () => Promise.reject(new Error('schedule lock poisoned')) });
    const view = fakeView();
    syncRuntimeSchedule(inputs, view, host.services);
    await vi.advanceTimersByTimeAsync(599);
    expect(host.sends.map((s) => s.at - NOW)).toEqual([0]);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.sends.map((s) => s.at - NOW)).toEqual([0, 600]);
    await vi.advanceTimersByTimeAsync(1199);
    expect(host.sends).toHaveLength(2);
    expect(view.alerts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.sends.map((s) => s.at - NOW)).toEqual([0, 600, 1800]);
    expect(view.alerts).toEqual([{ stage: STAGE_SEND, detail: 'schedule lock poisoned' }]);
    expect(host.stored.map((t) => JSON.parse(t))).toEqual(
      [0, 600, 1800].map((at) => ({
        stage: STAGE_SEND,
        detail: 'schedule lock poisoned',
        at: NOW + at,
        eventCount: 20,
      })),
    );
    await vi.runAllTimersAsync();
    expect(host.sends).toHaveLength(3);
    // the subscription made on the first attempt served the later ones
    expect(host.listens).toBe(1);
  });

  it('names the subscription stage and subscribes again on the next attempt', async () => {
    const host = fakeHost({ listen: (n) => (n === 1 ? Promise.reject('event bridge missing') : Promise.resolve()) });
    const view = fakeView();
    syncRuntimeSchedule(inputs, view, host.services);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.sends).toHaveLength(0);
    expect(JSON.parse(host.stored[0])).toMatchObject({ stage: STAGE_LISTEN, detail: 'event bridge missing' });
    await vi.advanceTimersByTimeAsync(600);
    expect(host.listens).toBe(2);
    expect(host.sends).toHaveLength(1);
    expect(view.alerts).toEqual([null]);
  });

  it('stops a superseded run: no retry, no record, no alert, subscription ended', async () => {
    let reject: (e: unknown) => void = () => {};
    const host = fakeHost({
      send: (n) => (n === 1 ? Promise.reject(new Error('first')) : new Promise((_, r) => (reject = r))),
    });
    const view = fakeView();
    const cleanUp = syncRuntimeSchedule(inputs, view, host.services);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.stored).toHaveLength(1);
    cleanUp();
    await vi.advanceTimersByTimeAsync(5000);
    expect(host.sends).toHaveLength(1);
    expect(host.unlistens).toBe(1);

    // a send already on its way when its run ends: its failure is ignored
    const second = syncRuntimeSchedule(inputs, view, host.services);
    await vi.advanceTimersByTimeAsync(0);
    second();
    reject(new Error('late'));
    await vi.runAllTimersAsync();
    expect(host.stored).toHaveLength(1);
    expect(view.alerts).toEqual([]);
  });

  it('cancels a subscription that arrives after the run ended', async () => {
    let resolve: () => void = () => {};
    const host = fakeHost({ listen: () => new Promise<void>((r) => (resolve = r)) });
    const cleanUp = syncRuntimeSchedule(inputs, fakeView(), host.services);
    await vi.advanceTimersByTimeAsync(0);
    cleanUp();
    resolve();
    await vi.runAllTimersAsync();
    expect(host.unlistens).toBe(1);
    expect(host.sends).toHaveLength(0);
  });

  it('keeps retrying when storing the failure record fails', async () => {
    const host = fakeHost({ send: () => Promise.reject('refused') });
    host.services.storage = () => ({
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    });
    const view = fakeView();
    syncRuntimeSchedule(inputs, view, host.services);
    await vi.runAllTimersAsync();
    expect(host.sends).toHaveLength(3);
    expect(view.alerts).toEqual([{ stage: STAGE_SEND, detail: 'refused' }]);
  });
});
