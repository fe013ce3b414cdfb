// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
// loaded up front: the bridge loads them on first use, which no fake timer can hurry
import '../../frame/event';
import '../../frame/window';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import { USAGE_KEY } from '../prayer-screen/session';
import { EXITS_SPENT_TEXT } from '../prayer-screen/texts';
import { RING_ACKNOWLEDGEMENT_KEY } from './acknowledgement';
import RingCheckpointWindow from './RingCheckpointWindow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const T0 = Date.parse('2026-01-15T10:00:00Z');
const config = { ...copyOfDefaultConfig(), strictFinalDailyLimit: 1 };
const dhuhr = buildDayPlans(T0, config).find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;
const preview = { start: T0, ready: T0 + 20_000, adhan: T0 + 35_000, name: 'تجربة', demo: true, variant: 'ring' };

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const holdButton = () => container.querySelector('.conscious-hold') as HTMLButtonElement;
const small = () => holdButton().querySelector('small')?.textContent;
const fill = () => (container.querySelector('.hold-fill') as HTMLElement).style.width;
const calls = (name: string) => bridge.calls.filter((c) => c.name === name).map((c) => c.args);
const answer = () => JSON.parse(localStorage.getItem(RING_ACKNOWLEDGEMENT_KEY) ?? 'null');
/** Another window's write, as the page hears of it. */
const storageChanged = (k: string) => act(() => window.dispatchEvent(new StorageEvent('storage', { key: k })));
const key = (type: 'keydown' | 'keyup', k: string, repeat = false) =>
  act(() => {
    holdButton().dispatchEvent(new KeyboardEvent(type, { key: k, repeat, bubbles: true, cancelable: true }));
  });

beforeEach(async () => {
  vi.useFakeTimers({
    toFake: [
      'setTimeout',
      'clearTimeout',
      'setInterval',
      'clearInterval',
      'Date',
      'performance',
      'requestAnimationFrame',
      'cancelAnimationFrame',
    ],
  });
  vi.setSystemTime(T0 + 21_000);
  localStorage.clear();
  localStorage.setItem('salvek.strictPreview', JSON.stringify(preview));
  localStorage.setItem('salvek.config', JSON.stringify(config));
  bridge = installFakeBridge('checkpoint');
  for (const name of [
    'plugin:event|emit',
    'set_ring_checkpoint',
    'set_coaching_bubble',
    'plugin:window|set_size',
    'keep_stored_value',
  ])
    bridge.replies.set(name, null);
  bridge.replies.set('plugin:window|scale_factor', 1.5);
  bridge.replies.set('plugin:window|inner_size', { width: 795, height: 420 });
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<RingCheckpointWindow />));
  await advance(0);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  removeFakeBridge();
  vi.useRealTimers();
});

describe('the checkpoint window', () => {
  it('shows the preview’s texts, takes the keyboard and asks for at least 280 logical pixels', () => {
    expect(container.querySelector('h1')?.textContent).toBe('يلا، وقت القيام للصلاة.');
    expect(container.textContent).toContain('معاينة: ١٥ ثانية للتجهيز والوصول.');
    expect(document.body.classList.contains('ring-checkpoint-body')).toBe(true);
    expect(document.activeElement).toBe(holdButton());
    expect(calls('plugin:window|set_size')).toEqual([{ width: 795, height: 420 }]);
  });

  it('a held Space with key repeats is one hold; released at 4.9 s nothing is answered', async () => {
    key('keydown', ' ');
    await advance(1100);
    expect(small()).toBe('كمّل الضغط… ٤');
    // auto-repeat as the engine delivers it on X11: repeats, and release-and-press pairs not marked as such
    for (let i = 0; i < 30; i += 1) {
      if (i % 3 === 0) {
        key('keyup', ' ');
        await advance(2);
        key('keydown', ' ');
      } else key('keydown', ' ', true);
      await advance(i % 3 === 0 ? 98 : 100);
    }
    // neither restarted nor ended the hold: 4.1 s in
    expect(Math.abs(parseFloat(fill()) - 82)).toBeLessThan(1);
    await advance(800);
    key('keyup', ' ');
    await advance(100);
    expect(fill()).toBe('0%');
    expect(small()).toBe('اضغط باستمرار ٥ ثوانٍ');
    await advance(1000);
    expect(answer()).toBeNull();
    expect(calls('set_ring_checkpoint')).toEqual([]);
  });

  it('five seconds of Enter answer "going" once, with the thanks line and the hide', async () => {
    key('keydown', 'Enter');
    await advance(5100);
    key('keyup', 'Enter');
    await advance(500);
    // answered at the first frame after five seconds of holding
    expect(answer()).toMatchObject({ key: T0, kind: 'going' });
    expect(answer().at - (T0 + 26_000)).toBeGreaterThanOrEqual(0);
    expect(answer().at - (T0 + 26_000)).toBeLessThan(20);
    expect(calls('set_coaching_bubble')).toEqual([{ variant: 'ring', visible: true, shape: 'note' }]);
    expect(calls('set_ring_checkpoint')).toEqual([{ visible: false }]);
  });

  it('the window losing the focus or the page its visibility cancels the hold', async () => {
    for (const interrupt of [
      () => window.dispatchEvent(new Event('blur')),
      () => document.dispatchEvent(new Event('visibilitychange')),
    ]) {
      key('keydown', ' ');
      await advance(3000);
      act(interrupt);
      expect(fill()).toBe('0%');
      await advance(3000);
      key('keyup', ' ');
    }
    expect(answer()).toBeNull();
  });

  it('the emergency exit in two steps: a spent allowance says so and stays due; then it charges once', async () => {
    // a real plan in its preparation: the day's ledger counts
    localStorage.removeItem('salvek.strictPreview');
    vi.setSystemTime(dhuhr.stopWorkAt + 1000);
    localStorage.setItem(USAGE_KEY, JSON.stringify([{ at: dhuhr.stopWorkAt - 3_600_000, key: '2026-01-15:fajr' }]));
    storageChanged('salvek.strictPreview');
    await advance(250);
    expect(container.textContent).toContain('قدامك ٥ دقيقة');
    const exit = () =>
      [...container.querySelectorAll('footer button')].find((b) => b.textContent === 'خروج للضرورة') as HTMLElement;
    const confirm = () => container.querySelector('.emergency-confirm') as HTMLButtonElement | null;
    expect(confirm()).toBeNull();
    act(() => exit().click());
    act(() => confirm()!.click());
    await advance(0);
    expect(container.querySelector('[role="status"]')?.textContent).toBe(EXITS_SPENT_TEXT);
    expect(answer()).toBeNull();
    expect(confirm()).not.toBeNull();
    expect(calls('set_ring_checkpoint')).toEqual([]);

    localStorage.setItem(USAGE_KEY, '[]');
    act(() => confirm()!.click());
    await advance(0);
    expect(answer()).toMatchObject({ key: dhuhr.windDownAt, kind: 'emergency' });
    expect(JSON.parse(localStorage.getItem(USAGE_KEY)!)).toEqual([
      { at: dhuhr.stopWorkAt + 1250, key: `checkpoint:${dhuhr.windDownAt}`, method: 'confirm', minutes: 0 },
    ]);
    expect(calls('set_ring_checkpoint')).toEqual([{ visible: false }]);
    expect(container.querySelector('[role="status"]')).toBeNull();
    expect(confirm()).toBeNull();
  });

  it('repeats the attention signal 45 s after becoming due, not before', async () => {
    localStorage.setItem(
      'salvek.strictPreview',
      JSON.stringify({ ...preview, ready: T0 + 21_000, adhan: T0 + 200_000 }),
    );
    storageChanged('salvek.strictPreview');
    await advance(250);
    const attention = () => calls('plugin:event|emit').filter((a) => a.event === 'strict-attention');
    await advance(44_000);
    expect(attention()).toEqual([]);
    await advance(1500);
    expect(attention()).toEqual([{ event: 'strict-attention', payload: { kind: 'entry', strength: 'clear' } }]);
  });

  it('while the ring counts it sleeps, and is due at the very stop-work instant', async () => {
    const looks: number[] = [];
    const read = Storage.prototype.getItem;
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(function (this: Storage, k: string) {
      if (k === 'salvek.strictPreview') looks.push(Date.now());
      return read.call(this, k);
    });
    // a ring preview in its work phase, its stop-work instant between two seconds
    const ready = T0 + 31_400;
    localStorage.setItem('salvek.strictPreview', JSON.stringify({ ...preview, ready, adhan: ready + 15_000 }));
    storageChanged('salvek.strictPreview');
    await advance(250);
    const asleep = looks.length;
    await advance(ready - 1 - Date.now());
    // in the ten seconds of work left one look at storage, the sleeping pages' common wake; not yet due,
    // so a hold starts nothing
    expect(looks.slice(asleep).map((t) => t - T0)).toEqual([30_000]);
    key('keydown', 'Enter');
    await advance(0);
    expect(small()).toBe('اضغط باستمرار ٥ ثوانٍ');
    key('keyup', 'Enter');
    await advance(1);
    expect(looks.at(-1)).toBe(ready);
    key('keydown', 'Enter');
    await advance(1100);
    expect(small()).toBe('كمّل الضغط… ٤');
    vi.restoreAllMocks();
  });
});
