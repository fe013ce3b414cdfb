// @vitest-environment jsdom
import { act, Profiler } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import '../../frame/event';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { COACHING_BUBBLE_KEY } from './bubble';
import CoachingBubbleWindow from './CoachingBubbleWindow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const T0 = Date.parse('2026-01-15T10:00:00Z');
let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let commits = 0;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  vi.setSystemTime(T0);
  localStorage.clear();
  bridge = installFakeBridge('coaching');
  bridge.replies.set('set_coaching_bubble', null);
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

it('a bubble renders at its arrival, its exit and its end, not on every tick, and asks once to be hidden', async () => {
  const until = T0 + 5000;
  localStorage.setItem(
    COACHING_BUBBLE_KEY,
    JSON.stringify({ text: 'خد نفس', until, variant: 'ring', start: T0 - 60_000 }),
  );
  act(() =>
    root.render(
      <Profiler id="bubble" onRender={() => (commits += 1)}>
        <CoachingBubbleWindow />
      </Profiler>,
    ),
  );
  const bubble = () => container.querySelector('.coaching-bubble') as HTMLElement;
  const ticks = async (n: number) => {
    for (let i = 0; i < n; i += 1) await act(() => vi.advanceTimersByTimeAsync(100));
  };
  await ticks(20);
  expect(bubble().style.visibility).toBe('visible');
  await ticks(50);
  // a handful of renders (mount, first tick, exit, end, the clock stopping), not one per tick (70)
  expect(commits).toBeLessThanOrEqual(8);
  expect(bubble().style.visibility).toBe('hidden');
  expect(bridge.calls.filter((c) => c.name === 'set_coaching_bubble').map((c) => c.args)).toEqual([
    { variant: 'ring', visible: false },
  ]);
});
