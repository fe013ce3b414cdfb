// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
// loaded up front: the bridge loads it on first use, which no fake timer can hurry
import '../../frame/event';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { windowLabels } from '../../frame/labels';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { buildDayPlans } from '../../prayer/plans';
import { RuntimeScheduleAlert, useRuntimeScheduleSync, type ScheduleSyncInputs } from './ScheduleHandOver';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const config = copyOfDefaultConfig();
const plans = buildDayPlans(Date.UTC(2025, 0, 15, 8, 0), config);
const base: ScheduleSyncInputs = {
  plans,
  records: {},
  strictStyle: 'ring',
  widgetPreview: false,
  finalPreview: false,
};

let refreshes = 0;
function Host({ inputs }: { inputs: ScheduleSyncInputs }) {
  const { alert, retry } = useRuntimeScheduleSync(inputs, () => (refreshes += 1));
  return alert ? <RuntimeScheduleAlert alert={alert} onRetry={retry} /> : null;
}

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let hostAnswers: 'fail' | 'ok';

const sends = () => bridge.calls.filter((c) => c.name === 'sync_runtime_schedule_command');
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  refreshes = 0;
  hostAnswers = 'fail';
  bridge = installFakeBridge(windowLabels.main);
  bridge.replies.set('plugin:event|listen', null);
  bridge.replies.set('plugin:event|unlisten', null);
  bridge.replies.set('sync_runtime_schedule_command', () => {
    if (hostAnswers === 'fail') throw new Error('poisoned lock: another task failed inside');
    return null;
  });
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  removeFakeBridge();
  localStorage.clear();
  vi.useRealTimers();
});

describe('useRuntimeScheduleSync with RuntimeScheduleAlert', () => {
  it('shows the alert after the third failure and clears it when the retry succeeds', async () => {
    act(() => root.render(<Host inputs={base} />));
    await advance(1800);
    expect(sends()).toHaveLength(3);
    const alert = container.querySelector('.native-runtime-error');
    expect(alert?.getAttribute('role')).toBe('alert');
    expect(alert?.getAttribute('dir')).toBe('rtl');
    expect(alert?.textContent).toContain('تعذّر ربط جدولة التنبيهات: إرسال جدول التنبيهات.');
    expect(alert?.querySelector('summary')?.textContent).toBe('تفاصيل الخطأ');
    expect(alert?.querySelector('pre')?.textContent).toBe('poisoned lock: another task failed inside');
    expect(JSON.parse(localStorage.getItem('salvek.lastRuntimeScheduleError')!)).toMatchObject({
      stage: 'إرسال جدول التنبيهات',
      eventCount: 20,
    });

    hostAnswers = 'ok';
    const button = alert!.querySelector('button')!;
    expect(button.textContent).toBe('إعادة المحاولة');
    act(() => button.click());
    await advance(0);
    expect(sends()).toHaveLength(4);
    expect(container.querySelector('.native-runtime-error')).toBeNull();
  });

  it('re-sends on a changed input, cancels the pending retry and refreshes on a fired reminder', async () => {
    act(() => root.render(<Host inputs={base} />));
    await advance(0);
    expect(sends()).toHaveLength(1);
    hostAnswers = 'ok';
    act(() => root.render(<Host inputs={{ ...base, widgetPreview: true }} />));
    await advance(0);
    expect(sends().map((c) => (c.args.payload as { events: unknown[] }).events.length)).toEqual([20, 0]);
    await advance(5000);
    expect(sends()).toHaveLength(2);

    act(() => bridge.deliver('prayer-runtime-event', { id: 'x' }));
    expect(refreshes).toBe(1);
    // a re-render with the same inputs starts no run
    act(() => root.render(<Host inputs={{ ...base, widgetPreview: true }} />));
    await advance(0);
    expect(sends()).toHaveLength(2);
  });
});
