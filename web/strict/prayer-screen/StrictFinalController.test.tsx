// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
// loaded up front: the bridge loads it on first use, which no fake timer can hurry
import '../../frame/event';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { LAST_FINAL_FOCUS_ERROR_KEY } from '../../frame/retry';
import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import { SESSIONS_KEY, USAGE_KEY } from './session';
import { StrictFinalController, type StrictFinalControllerProps } from './StrictFinalController';
import { PREVIEW_ENDED_TEXT, SYNC_FAILED_TEXT } from './texts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const config: AppConfig = { ...copyOfDefaultConfig(), strictFinalDailyLimit: 1 };
const plans = buildDayPlans(Date.UTC(2026, 0, 15, 6, 0), config);
const dhuhr = plans.find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let failSync = false;
const calls = { onRecord: vi.fn(), onBlocking: vi.fn(), onPreview: vi.fn(), onMessage: vi.fn() };

const syncs = () => bridge.calls.filter((c) => c.name === 'sync_final_focus').map((c) => c.args);
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const text = () => container.textContent ?? '';
const button = (label: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent?.includes(label)) as HTMLButtonElement;

function render(over: Partial<StrictFinalControllerProps> = {}) {
  act(() =>
    root.render(
      <StrictFinalController
        config={config}
        plans={plans}
        records={{}}
        recording={false}
        suspended={false}
        {...calls}
        {...over}
      />,
    ),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  failSync = false;
  Object.values(calls).forEach((f) => f.mockReset());
  bridge = installFakeBridge();
  for (const name of ['plugin:event|listen', 'plugin:event|unlisten', 'keep_stored_value'])
    bridge.replies.set(name, null);
  bridge.replies.set('sync_final_focus', () => {
    if (failSync) throw new Error('main window not found');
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
  vi.useRealTimers();
});

describe('the prayer screen host', () => {
  it('takes over at the adhan, holds the desktop until the journey ends and lets go once recorded', async () => {
    vi.setSystemTime(dhuhr.adhanAt - 1000);
    render();
    expect(container.querySelector('.strict-final-root')).toBeNull();
    await advance(1000);
    expect(container.querySelector('#strictFinalCard')).not.toBeNull();
    expect(text()).toContain('حان وقت صلاة الظهر');
    expect(calls.onBlocking).toHaveBeenLastCalledWith(true);
    expect(document.documentElement.classList.contains('strict-final-active')).toBe(true);
    expect(syncs()).toEqual([{ endMs: dhuhr.availableAgainAt, pauseUntilMs: 0 }]);
    expect(JSON.parse(localStorage.getItem(SESSIONS_KEY)!)).toHaveProperty([dhuhr.key, 'end'], dhuhr.availableAgainAt);
    expect(button('صليت ورجعت').disabled).toBe(true);
    await advance(300_000);
    expect(button('صليت ورجعت').disabled).toBe(false);

    render({ records: { [dhuhr.key]: {} } });
    await advance(500);
    expect(container.querySelector('.strict-final-root')).toBeNull();
    expect(document.documentElement.classList.contains('strict-final-active')).toBe(false);
    expect(syncs().slice(1)).toEqual([{ endMs: 0, pauseUntilMs: 0 }]);
  });

  it('keeps the counts under the record dialog at the instant it opened, and counts the present once it closes', async () => {
    vi.setSystemTime(dhuhr.adhanAt);
    render();
    await advance(10_500);
    const count = () => container.querySelector('[data-testid="final-route-count"]')?.textContent;
    const wait = () => container.querySelector('[data-testid="final-record-count"]')?.textContent;
    const opened = [count(), wait()];
    render({ recording: true });
    await advance(42_000);
    expect([count(), wait()]).toEqual(opened);
    render({ recording: false });
    await advance(0);
    // What a screen first shown now shows.
    const closed = [count(), wait()];
    expect(closed).not.toEqual(opened);
    act(() => root.unmount());
    root = createRoot(container);
    render();
    await advance(0);
    expect([count(), wait()]).toEqual(closed);
  });

  it("blinks the challenge input's caret only in the renders in which the count turns", async () => {
    vi.setSystemTime(dhuhr.adhanAt + 200);
    render({ config: { ...config, strictFinalMethod: 'digits' } });
    await advance(0);
    act(() => button('فتح مؤقت').click());
    await advance(0);
    const input = container.querySelector('.strict-final-challenge input') as HTMLInputElement;
    act(() => input.focus());
    await advance(0);
    const count = () => container.querySelector('[data-testid="final-route-count"]')?.textContent;
    const caret = () => (container.querySelector('.strict-final-caret') as HTMLElement | null)?.style.visibility;
    const seen: [string | null | undefined, string | undefined][] = [[count(), caret()]];
    for (let i = 0; i < 16; i += 1) {
      await advance(250);
      seen.push([count(), caret()]);
    }
    expect(seen[0][1]).toBe('visible');
    for (let i = 1; i < seen.length; i += 1)
      if (seen[i][1] !== seen[i - 1][1]) expect(seen[i][0]).not.toBe(seen[i - 1][0]);
    const shownSeconds = new Set(seen.filter(([, v]) => v === 'visible').map(([c]) => c));
    const hiddenSeconds = new Set(seen.filter(([, v]) => v === 'hidden').map(([c]) => c));
    expect([shownSeconds.size, hiddenSeconds.size].map((n) => n >= 2)).toEqual([true, true]);
    act(() => input.blur());
    await advance(0);
    expect(caret()).toBeUndefined();
  });

  it.each([
    [61_000, true],
    [60_000, false],
  ])('asks first whether the prayer was performed when the page opens %d ms after the adhan', async (late, asks) => {
    vi.setSystemTime(dhuhr.adhanAt + late);
    render();
    await advance(0);
    expect(text().includes('صلّيت بالفعل؟')).toBe(asks);
  });

  it('unlocks for the set minutes, hides itself while the host shows the pause window, and comes back on return', async () => {
    vi.setSystemTime(dhuhr.adhanAt);
    render();
    await advance(0);
    act(() => button('فتح مؤقت').click());
    await act(async () => button('افتح مؤقتًا').click());
    await advance(0);
    const pauseUntil = dhuhr.adhanAt + 2 * 60_000;
    expect(syncs().at(-1)).toEqual({ endMs: dhuhr.availableAgainAt, pauseUntilMs: pauseUntil });
    expect(container.innerHTML).toBe('');
    expect(JSON.parse(localStorage.getItem(USAGE_KEY)!)).toHaveLength(1);

    await advance(30_000);
    act(() => bridge.deliver('final-pause-returned', { atMs: dhuhr.adhanAt + 30_000 }));
    await advance(0);
    expect(syncs().at(-1)).toEqual({ endMs: dhuhr.availableAgainAt, pauseUntilMs: 0 });
    expect(text()).toContain('استُخدمت فرص اليوم');
    expect(button('فتح مؤقت').disabled).toBe(true);
  });

  it('shows the sync alert after three failures, stores each failure, and a retry that succeeds clears it', async () => {
    vi.setSystemTime(dhuhr.adhanAt);
    failSync = true;
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    render();
    await advance(0);
    await advance(600);
    await advance(1200);
    expect(syncs()).toHaveLength(3);
    expect(logged).toHaveBeenCalledTimes(3);
    logged.mockRestore();
    expect(text()).toContain(SYNC_FAILED_TEXT);
    expect(JSON.parse(localStorage.getItem(LAST_FINAL_FOCUS_ERROR_KEY)!)).toMatchObject({
      detail: 'main window not found',
      payload: { endMs: dhuhr.availableAgainAt, pauseUntilMs: 0 },
    });
    expect(button('فتح مؤقت').disabled).toBe(true);
    failSync = false;
    act(() => button('إعادة المحاولة').click());
    await advance(0);
    expect(text()).not.toContain(SYNC_FAILED_TEXT);
    expect(button('فتح مؤقت').disabled).toBe(false);
  });

  it('keeps the real screen when a widget preview is said to run but its stored adhan has passed', async () => {
    vi.setSystemTime(dhuhr.adhanAt);
    localStorage.setItem('salvek.strictPreview', JSON.stringify({ adhan: dhuhr.adhanAt - 1 }));
    render({ suspended: true });
    await advance(0);
    expect(container.querySelector('#strictFinalCard')).not.toBeNull();
  });

  it('runs a preview in memory that ends at its route end with its message and lets the desktop go', async () => {
    const now = dhuhr.adhanAt - 3_600_000;
    vi.setSystemTime(now);
    render();
    await advance(0);
    act(() => {
      window.dispatchEvent(new CustomEvent('salvek-preview-final', { detail: config }));
    });
    await advance(0);
    expect(calls.onPreview).toHaveBeenLastCalledWith(true);
    expect(container.querySelector('.strict-final-preview')).not.toBeNull();
    // The load's statement (nothing held), then the preview's hold.
    expect(syncs()).toHaveLength(2);
    expect(syncs()[0]).toEqual({ endMs: 0, pauseUntilMs: 0 });
    expect(syncs()[1]).toMatchObject({ endMs: expect.any(Number) });
    expect((syncs()[1] as { endMs: number }).endMs).toBeGreaterThan(now);
    act(() => button('نهاية المسار').click());
    await advance(0);
    expect(calls.onMessage).toHaveBeenCalledWith(PREVIEW_ENDED_TEXT);
    expect(calls.onPreview).toHaveBeenLastCalledWith(false);
    expect(syncs().at(-1)).toEqual({ endMs: 0, pauseUntilMs: 0 });
    expect(localStorage.getItem(USAGE_KEY)).toBe('[]');
  });

  // A test build's host holds real adhans until a test lets them go; a release host has no such command.
  it.each([
    ['a release host, told to hold by a page event', null, false, true],
    ['a test host that holds', true, false, false],
    ['a test host that holds, then lets go', true, true, true],
    ['a test host that does not hold', false, null, true],
  ])('at the adhan with %s', async (_name, held, released, shows) => {
    if (held !== null) bridge.replies.set('__test_adhan_held', held);
    vi.setSystemTime(dhuhr.adhanAt);
    render();
    await advance(0);
    if (released !== null) {
      act(() => {
        window.dispatchEvent(new CustomEvent('salvek-test-adhan-hold', { detail: !released }));
      });
      await advance(500);
    }
    expect(container.querySelector('#strictFinalCard') !== null).toBe(shows);
    // Every load states what it holds: the screen when it shows, else nothing.
    expect(syncs().length).toBeGreaterThan(0);
    expect(syncs().some((sync) => (sync as { endMs: number }).endMs > 0)).toBe(shows);
    if (!shows) expect(syncs()).toEqual([{ endMs: 0, pauseUntilMs: 0 }]);
  });

  // A host may still hold the desktop for a screen the page no longer shows (a preview before a reload):
  // the page's first sync after it loads lets it go, once, and only after the hold's answer is known.
  it.each([
    ['a test host that holds', true],
    ['a release host', null],
  ])('states nothing held once after loading with no screen due, with %s', async (_name, held) => {
    let answer: ((value: unknown) => void) | null = null;
    bridge.replies.set('__test_adhan_held', () => new Promise((resolve) => (answer = resolve)));
    vi.setSystemTime(dhuhr.adhanAt - 3 * 3_600_000);
    render();
    await advance(1000);
    expect(syncs()).toEqual([]);
    act(() => answer!(held === null ? Promise.reject(new Error('Command __test_adhan_held not found')) : held));
    await advance(0);
    expect(syncs()).toEqual([{ endMs: 0, pauseUntilMs: 0 }]);
    await advance(120_000);
    render({ records: {} });
    await advance(1000);
    expect(syncs()).toEqual([{ endMs: 0, pauseUntilMs: 0 }]);
  });
});
