// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { asAnimations, FakeAnimation } from '../../frame/test-support/fakeAnimations';
import type { PageHostProps } from '../frame/props';
import { refreshNotices } from './notice';

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

/** The quick notice, hidden, whose fade is a stand-in recording the wall clock's instants it is set at. */
function hiddenNotice() {
  const root = document.createElement('div');
  root.innerHTML =
    '<div id="quickToast" class="opacity-0"><span id="quickToastMessage"></span></div><div id="runtimeStatus"><span></span></div>';
  const fade = new FakeAnimation({ delay: 0, activeDuration: 300 }, () => Date.now());
  const toast = root.querySelector<HTMLElement>('#quickToast')!;
  toast.getAnimations = (() => asAnimations([fade])) as unknown as Element['getAnimations'];
  document.body.append(root);
  return { root, fade };
}

const props = (message: string) => ({ message, storageError: false }) as unknown as PageHostProps;

describe('refreshNotices', () => {
  it.each([
    ['alone: every 50 ms', false, [0, 50, 100, 150, 200, 250, 300]],
    ['under a celebration overlay: in its steps of 125 ms', true, [0, 125, 250]],
  ])('steps the notice fade on the wall clock %s', (_, overlay, offsets) => {
    vi.useFakeTimers();
    // A save 30 ms into a second of the wall clock.
    vi.setSystemTime(new Date('2026-03-10T12:00:00.030Z'));
    const start = Date.now();
    const { root, fade } = hiddenNotice();
    if (overlay) {
      const shown = document.createElement('div');
      shown.className = 'history-celebration';
      document.body.append(shown);
    }
    refreshNotices(root, props('تم'));
    vi.advanceTimersByTime(1000);
    expect(root.querySelector('#quickToast')!.classList.contains('opacity-0')).toBe(false);
    // At once, then on the wall clock's multiples of the step, finished at its end.
    expect(fade.setAt).toEqual([start, ...offsets.slice(1).map((at) => start - 30 + at)]);
    expect(fade.finished).toBe(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});
