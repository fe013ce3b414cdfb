// @vitest-environment jsdom
import { act, Profiler } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../frame/event';
import '../../frame/window';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import CountdownWidget, { type CountdownVariant } from './CountdownWidget';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const T0 = Date.parse('2026-01-15T10:00:00Z');

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let commits = 0;

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
/** Time in quarter seconds, each in its own act, so that every render is a commit of its own. */
const quarters = async (n: number) => {
  for (let i = 0; i < n; i += 1) await advance(250);
};
const clock = () => container.querySelector('.strict-clock')?.textContent;
const arcs = () =>
  [...container.querySelectorAll('.work-ring circle + circle')].map((c) => c.getAttribute('stroke-dasharray'));
const storePreview = (variant: CountdownVariant, work: number) =>
  localStorage.setItem(
    'salvek.strictPreview',
    JSON.stringify({ start: T0, ready: T0 + work, adhan: T0 + work + 60_000, name: 'تجربة', demo: true, variant }),
  );

function mount(variant: CountdownVariant) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <Profiler id="widget" onRender={() => (commits += 1)}>
        <CountdownWidget variant={variant} />
      </Profiler>,
    ),
  );
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(T0 + 100);
  localStorage.clear();
  commits = 0;
  bridge = installFakeBridge('strict');
  for (const name of ['plugin:event|emit', 'set_reminder_widget', 'set_ring_checkpoint', 'set_coaching_bubble'])
    bridge.replies.set(name, null);
  // the ring drawn 38 px wide, the clock 80 by 30 px, at scale 1
  class Observer {
    observe() {}
    disconnect() {}
  }
  vi.stubGlobal('ResizeObserver', Observer);
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const [width, height] = this.classList.contains('work-ring') ? [38, 38] : [80, 30];
    return { width, height, x: 0, y: 0, top: 0, left: 0, right: width, bottom: height, toJSON: () => ({}) };
  });
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  removeFakeBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the countdown widget renders only what changes', () => {
  it('idle, it does not render again and asks the host nothing more', async () => {
    mount('classic');
    await advance(1000);
    const settled = { commits, calls: bridge.calls.length };
    await quarters(240);
    expect(commits).toBe(settled.commits);
    expect(bridge.calls.length).toBe(settled.calls);
    expect(clock()).toBe('0:00');
  });

  it('counting, the classic widget renders once a second, as its clock turns', async () => {
    storePreview('classic', 10 * 60_000);
    mount('classic');
    await advance(1000);
    expect(clock()).toBe('9:59');
    const before = commits;
    await quarters(40);
    expect(clock()).toBe('9:49');
    expect(commits - before).toBe(10);
  });

  it('counting ten minutes, the ring moves its arcs by visible steps only; a short preview on every tick', async () => {
    storePreview('ring', 10 * 60_000);
    mount('ring');
    await advance(1000);
    const seen = new Set<string>();
    const before = commits;
    for (let i = 0; i < 40; i += 1) {
      await advance(250);
      seen.add(String(arcs()));
    }
    // 10 s of 600: the first arc grows by 5 % of 30 px, in steps of at least half a pixel
    expect(seen.size).toBeGreaterThan(1);
    expect(seen.size).toBeLessThanOrEqual(4);
    expect(commits - before).toBeLessThanOrEqual(10 + 4);
    // steps of about a pixel are drawn at once, without the arcs' transition
    const firstArc = container.querySelector<SVGElement>('.work-ring circle + circle');
    expect(firstArc?.style.transition).toBe('none');

    act(() => root.unmount());
    container.remove();
    vi.setSystemTime(T0 + 100);
    storePreview('ring', 20_000);
    mount('ring');
    await advance(1000);
    const steps = new Set<string>();
    for (let i = 0; i < 20; i += 1) {
      await advance(250);
      steps.add(String(arcs()));
    }
    expect(steps.size).toBe(20);
  });

  it.each([
    ['a wind-down on a whole minute', 0],
    ['a wind-down between two seconds', 400],
  ])('idle, it renders nothing until %s and counts it within a quarter second', async (_name, earlierMs) => {
    // the stored settings always carry the strict preset: strict mode with the ring
    const config = { ...copyOfDefaultConfig(), lead: 15 + earlierMs / 60_000 };
    localStorage.setItem('salvek.config', JSON.stringify(config));
    const dhuhr = buildDayPlans(T0, config).find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;
    vi.setSystemTime(dhuhr.windDownAt - 5000);
    mount('ring');
    await quarters(4);
    const idle = commits;
    await quarters(14);
    expect(commits - idle).toBe(0);
    expect(clock()).toBe('0:00');
    // a quarter second after the wind-down's start
    await quarters(3);
    expect(clock()).not.toBe('0:00');
    expect(bridge.calls.filter((c) => c.name === 'set_reminder_widget').at(-1)?.args).toEqual({
      variant: 'ring',
      visible: true,
    });
  });
});

describe("a test build's hold on real plans", () => {
  it('counts no real wind-down while the host holds them, a preview still, and the real one once released', async () => {
    const config = copyOfDefaultConfig();
    localStorage.setItem('salvek.config', JSON.stringify(config));
    const dhuhr = buildDayPlans(T0, config).find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;
    vi.setSystemTime(dhuhr.windDownAt + 60_000);
    bridge.replies.set('__test_adhan_held', true);
    mount('ring');
    await quarters(4);
    expect(clock()).toBe('0:00');
    expect(bridge.calls.some((c) => c.name === 'set_reminder_widget' && c.args.visible === true)).toBe(false);

    storePreview('ring', 10 * 60_000);
    vi.setSystemTime(T0 + 1000);
    act(() => window.dispatchEvent(new StorageEvent('storage', { key: 'salvek.strictPreview' })));
    await quarters(2);
    expect(clock()).toMatch(/^9:5\d$/);

    localStorage.removeItem('salvek.strictPreview');
    vi.setSystemTime(dhuhr.windDownAt + 60_000);
    act(() => window.dispatchEvent(new CustomEvent('salvek-test-adhan-hold', { detail: false })));
    await quarters(2);
    expect(clock()).not.toBe('0:00');
    expect(bridge.calls.filter((c) => c.name === 'set_reminder_widget').at(-1)?.args).toEqual({
      variant: 'ring',
      visible: true,
    });
  });
});

describe('an idle widget sleeps until its view can change', () => {
  // The instants at which the widget read the stored preview: one read per look at its view.
  function looks() {
    const seen: number[] = [];
    const read = Storage.prototype.getItem;
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(function (this: Storage, key: string) {
      if (key === 'salvek.strictPreview') seen.push(Date.now());
      return read.call(this, key);
    });
    return seen;
  }
  const scale = () => (container.querySelector('main') as HTMLElement).style.getPropertyValue('--attention-scale');

  function dhuhrAhead(config = copyOfDefaultConfig()) {
    localStorage.setItem('salvek.config', JSON.stringify(config));
    return buildDayPlans(T0, config).find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;
  }

  it('wakes every ten seconds, then at the very instant of the wind-down, and counts it', async () => {
    const dhuhr = dhuhrAhead();
    vi.setSystemTime(dhuhr.windDownAt - 45_000 + 100);
    mount('ring');
    // (the host's answer about held plans comes first)
    await advance(0);
    const seen = looks();
    await advance(dhuhr.windDownAt - 1 - Date.now());
    // the sleep's looks on the ten-second grid
    expect(seen).toEqual([-40_000, -30_000, -20_000, -10_000].map((d) => dhuhr.windDownAt + d));
    expect(clock()).toBe('0:00');
    await advance(1);
    expect(seen.at(-1)).toBe(dhuhr.windDownAt);
    expect(clock()).not.toBe('0:00');
    expect(bridge.calls.filter((c) => c.name === 'set_reminder_widget').at(-1)?.args).toEqual({
      variant: 'ring',
      visible: true,
    });
  });

  describe('while its window is hidden', () => {
    let visibility: DocumentVisibilityState = 'hidden';
    beforeEach(() => {
      visibility = 'hidden';
      vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    });
    const show = () =>
      act(() => {
        visibility = 'visible';
        document.dispatchEvent(new Event('visibilitychange'));
      });

    it('looks at its view only at the instant of the wind-down, not on the ten-second grid', async () => {
      const dhuhr = dhuhrAhead();
      vi.setSystemTime(dhuhr.windDownAt - 5 * 60_000 + 100);
      mount('ring');
      await advance(0);
      const seen = looks();
      await advance(dhuhr.windDownAt - Date.now());
      expect([...new Set(seen)]).toEqual([dhuhr.windDownAt]);
      expect(clock()).not.toBe('0:00');
    });

    // The machine slept through the wind-down's start: the wall clock moved on, no timer ran. Shown again,
    // or still hidden when the host reports the resume, the widget counts the present at once.
    const wakes: [string, () => void][] = [
      ['shown after a sleep its timers did not count', show],
      ["still hidden, at the host's word of a resume", () => act(() => bridge.deliver('wall-clock-changed', null))],
    ];
    it.each(wakes)('%s, it counts the present at once', async (_, wake) => {
      bridge.replies.set('plugin:event|listen', null);
      bridge.replies.set('plugin:event|unlisten', null);
      const variant = 'ring';
      const dhuhr = dhuhrAhead();
      vi.setSystemTime(dhuhr.windDownAt - 3 * 3_600_000);
      mount(variant);
      await advance(0);
      vi.setSystemTime(dhuhr.windDownAt + 90_000);
      await advance(0);
      expect(clock()).toBe('0:00');
      wake();
      await advance(0);
      const resumed = [clock(), arcs()];
      expect(resumed[0]).not.toBe('0:00');
      // The same as a widget started at that instant.
      act(() => root.unmount());
      container.remove();
      mount(variant);
      await advance(0);
      expect([clock(), arcs()]).toEqual(resumed);
    });
  });

  it('a storage change wakes it at once: a preview counts within a quarter second', async () => {
    dhuhrAhead();
    mount('ring');
    await advance(3_000);
    storePreview('ring', 10 * 60_000);
    act(() => window.dispatchEvent(new StorageEvent('storage', { key: 'salvek.strictPreview' })));
    await quarters(1);
    expect(clock()).toMatch(/^9:5\d$/);
  });

  it('an attention test stored while it sleeps ends on time', async () => {
    dhuhrAhead();
    mount('classic');
    await advance(1_000);
    localStorage.setItem('salvek.strictAttentionTest', JSON.stringify(Date.now()));
    act(() => window.dispatchEvent(new StorageEvent('storage', { key: 'salvek.strictAttentionTest' })));
    expect(scale()).toBe('1.08');
    // it ends 4 s after, to the millisecond
    await advance(3_999);
    expect(scale()).toBe('1.08');
    await advance(1);
    expect(scale()).toBe('1');
  });

  it("wakes when a widget's demo flag lapses, and counts the running wind-down then", async () => {
    const dhuhr = dhuhrAhead();
    vi.setSystemTime(dhuhr.windDownAt + 60_000 + 100);
    localStorage.setItem('salvek.nativeDemoActive', JSON.stringify({ active: true, until: dhuhr.windDownAt + 63_500 }));
    mount('ring');
    await advance(1_000);
    expect(clock()).toBe('0:00');
    await advance(3_000);
    expect(clock()).not.toBe('0:00');
  });
});
