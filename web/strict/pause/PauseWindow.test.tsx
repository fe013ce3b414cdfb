// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../../frame/event';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import PauseWindow from './PauseWindow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let visibility: DocumentVisibilityState;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const polls = () => bridge.calls.filter((c) => c.name === 'get_final_pause').length;
const setVisibility = (next: DocumentVisibilityState) =>
  act(async () => {
    visibility = next;
    document.dispatchEvent(new Event('visibilitychange'));
  });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 0, 15, 8, 0, 0, 100));
  visibility = 'hidden';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  if (typeof ResizeObserver === 'undefined') {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        disconnect() {}
      },
    );
  }
  bridge = installFakeBridge('pause');
  const now = Date.now();
  bridge.replies.set('get_final_pause', { active: true, endMs: now + 600_000, pauseUntilMs: now + 120_000 });
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  removeFakeBridge();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('the pause window asks the host only while it is shown', () => {
  it('stays quiet hidden, asks at once when shown and every half second, stops when hidden again', async () => {
    await act(async () => root.render(<PauseWindow />));
    await advance(5_000);
    expect(polls()).toBe(0);
    expect(container.querySelector('.pause-strip')).toBeNull();

    await setVisibility('visible');
    expect(polls()).toBe(1);
    await advance(0);
    expect(container.querySelector('.pause-strip')).not.toBeNull();
    await advance(2_000);
    expect(polls()).toBe(5);

    await setVisibility('hidden');
    // Hidden, the window forgets the unlock: a later showing starts empty until the host answers.
    expect(container.querySelector('.pause-strip')).toBeNull();
    await advance(10_000);
    expect(polls()).toBe(5);

    bridge.replies.set('get_final_pause', { active: false, endMs: 0, pauseUntilMs: 0 });
    await setVisibility('visible');
    expect(polls()).toBe(6);
    await advance(0);
    expect(container.querySelector('.pause-strip')).toBeNull();
  });
});
