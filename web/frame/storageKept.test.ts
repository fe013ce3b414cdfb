// @vitest-environment jsdom
// The host's word on whether the profile keeps a write: while it says no, every write through the page's
// storage is refused as a full storage refuses it; a write that went through asks the host once, a moment
// later; a save asks first.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from './test-support/bridge.fake';

let bridge: FakeBridge;
let storage: typeof import('./storage');

const checks = () => bridge.calls.filter((c) => c.name === 'check_storage').length;
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 0, 15, 8, 0, 0));
  localStorage.clear();
  bridge = installFakeBridge('main');
  bridge.replies.set('check_storage', { writable: true });
  // Each test starts from a page that has heard nothing from the host yet.
  vi.resetModules();
  storage = await import('./storage');
});

afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
});

describe('the page storage while the host watches the profile', () => {
  it('refuses every write while the host says the profile cannot keep it, and writes again once it can', async () => {
    const page = storage.pageStorage()!;
    page.setItem('salvek.config', '"before"');
    await flush();
    const heard: boolean[] = [];
    window.addEventListener(storage.STORAGE_KEPT_CHANGED_EVENT, (e) => heard.push((e as CustomEvent).detail));

    bridge.deliver(storage.STORAGE_STATE_EVENT, { writable: false });
    expect(storage.storageKept()).toBe(false);
    const refusals: [string, () => void][] = [
      ['setItem', () => page.setItem('salvek.config', '"during"')],
      ['removeItem', () => page.removeItem('salvek.config')],
    ];
    for (const [what, write] of refusals) {
      expect(write, what).toThrow(expect.objectContaining({ name: 'QuotaExceededError' }));
    }
    expect(localStorage.getItem('salvek.config')).toBe('"before"');
    expect(storage.writeStoredJson('salvek.config', 'during', page)).toBe(false);
    expect(page.getItem('salvek.config')).toBe('"before"');

    bridge.deliver(storage.STORAGE_STATE_EVENT, { writable: true });
    expect(storage.writeStoredJson('salvek.config', 'after', page)).toBe(true);
    expect(localStorage.getItem('salvek.config')).toBe('"after"');
    expect(heard).toEqual([false, true]);
  });

  it('asks the host once a moment after a burst of writes, and not at all while nothing writes', async () => {
    const page = storage.pageStorage()!;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(checks()).toBe(0);
    for (let i = 0; i < 5; i += 1) page.setItem('k', String(i));
    await vi.advanceTimersByTimeAsync(storage.WRITE_CHECK_DELAY_MS - 1);
    expect(checks()).toBe(0);
    bridge.replies.set('check_storage', { writable: false });
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toBe(1);
    expect(storage.storageKept()).toBe(false);
    expect(() => page.setItem('k', 'late')).toThrow();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(checks()).toBe(1);
  });

  it('a save asks first: the host’s answer stands, and a host that cannot answer leaves the last one', async () => {
    const cases: [string, unknown, boolean][] = [
      ['the profile is full', { writable: false }, false],
      ['room again', { writable: true }, true],
      ['no answer', new Error('refused'), true],
      ['an answer that is not one', { writable: 'yes' }, true],
    ];
    for (const [what, reply, expected] of cases) {
      bridge.replies.set(
        'check_storage',
        reply instanceof Error
          ? () => {
              throw reply;
            }
          : reply,
      );
      expect(await storage.confirmStorageKept(), what).toBe(expected);
    }
    removeFakeBridge();
    expect(await storage.confirmStorageKept(), 'a plain browser keeps what the storage takes').toBe(true);
  });
});
