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

describe("the host's keeper of the user's keys", () => {
  // The keeper as the host runs it: the last text per key, in the order the writes arrive; the answer
  // comes once it is kept.
  function hostCopy(answer: (args: Record<string, unknown>) => Promise<void> | void = () => {}) {
    const kept = new Map<string, string | null>();
    bridge.replies.set('keep_stored_value', async (args: Record<string, unknown>) => {
      kept.set(args.key as string, args.text as string | null);
      await answer(args);
      return null;
    });
    return kept;
  }

  it("sends every user's key at once in the order written, skips unchanged texts and the moment's flags, and says when it is kept", async () => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const kept = hostCopy(async (args) => {
      if (args.text === '"first"') await gate;
    });
    const page = storage.pageStorage()!;
    page.setItem('salvek.config', '"first"');
    page.setItem('salvek.config', '"second"');
    localStorage.setItem('salvek.trackingStart', '"2026-01-01"');
    page.removeItem('salvek.trackingStart');
    page.removeItem('salvek.muted');
    page.setItem('salvek.strictPreview', '{}');
    page.setItem('e2e.other', 'x');
    let done: boolean | null = null;
    void storage.writesKept().then((ok) => (done = ok));
    await flush();
    expect(kept.get('salvek.config'), 'the later write is sent without waiting for the first answer').toBe('"second"');
    expect(done, 'not kept while the first write waits').toBeNull();
    release();
    await flush();
    expect(done).toBe(true);
    expect(kept.get('salvek.config'), 'the later write lands last').toBe('"second"');
    expect(kept.get('salvek.trackingStart')).toBeNull();
    expect(kept.has('salvek.muted'), 'removing what the store does not hold sends nothing').toBe(false);
    expect(kept.has('salvek.strictPreview')).toBe(false);
    expect(kept.has('e2e.other')).toBe(false);

    const sent = () => bridge.calls.filter((c) => c.name === 'keep_stored_value').length;
    const before = sent();
    page.setItem('salvek.config', '"second"');
    expect(sent(), 'the host holds that text already').toBe(before);
  });

  it('a write the host could not keep fails every save until a later write of the key is kept', async () => {
    bridge.replies.set('keep_stored_value', () => {
      throw new Error('the kept copy of salvek.config could not be written: No space left on device');
    });
    const page = storage.pageStorage()!;
    page.setItem('salvek.config', '"x"');
    expect(await storage.writesKept()).toBe(false);
    expect(await storage.writesKept(), 'the copy still misses it').toBe(false);
    hostCopy();
    page.setItem('salvek.config', '"x"');
    expect(await storage.writesKept(), 'the same text is sent again, and kept').toBe(true);
  });

  it('at the start puts back what the store lost, removes what the user removed, seeds the rest and keeps the notice', async () => {
    localStorage.setItem('salvek.config', '"old"');
    localStorage.setItem('salvek.trackingStart', '"2026-01-01"');
    localStorage.setItem('salvek.onboarding.v1', '{}');
    localStorage.setItem('salvek.lastCheckpointError', 'x');
    const kept = hostCopy();
    bridge.replies.set('restore_stored_values', (args: Record<string, unknown>) => {
      if (args.applied === true) {
        expect(kept.get('salvek.onboarding.v1'), 'the seeds go before the word that the page is in line').toBe('{}');
        return { put: {}, remove: [], seed: [] };
      }
      expect(args.held).toEqual({
        'salvek.config': storage.keptDigest('"old"'),
        'salvek.trackingStart': storage.keptDigest('"2026-01-01"'),
        'salvek.onboarding.v1': storage.keptDigest('{}'),
      });
      return {
        put: { 'salvek.config': '"new"', 'salvek.prayers': '{"a":1}' },
        remove: ['salvek.trackingStart'],
        seed: ['salvek.onboarding.v1'],
        notice: { restored: true, setAside: null },
      };
    });
    await storage.restoreKeptStorage();
    expect(localStorage.getItem('salvek.config')).toBe('"new"');
    expect(localStorage.getItem('salvek.prayers')).toBe('{"a":1}');
    expect(localStorage.getItem('salvek.trackingStart')).toBeNull();
    expect(storage.keptStorageNotice()).toEqual({ restored: true, setAside: null });
    expect(await storage.writesKept()).toBe(true);
    expect(kept.get('salvek.onboarding.v1')).toBe('{}');
    expect(kept.has('salvek.config'), 'what came from the host is not sent back').toBe(false);
    const restores = bridge.calls.filter((c) => c.name === 'restore_stored_values');
    expect(restores.map((c) => (c.args as { applied?: boolean }).applied === true)).toEqual([false, true]);
  });

  it('a page that starts while another is brought in line asks again until the host answers', async () => {
    localStorage.setItem('salvek.config', '"old"');
    let asked = 0;
    bridge.replies.set('restore_stored_values', (args: Record<string, unknown>) => {
      if (args.applied === true) return { put: {}, remove: [], seed: [] };
      asked += 1;
      return asked < 4
        ? { put: {}, remove: [], seed: [], wait: true }
        : { put: { 'salvek.config': '"new"' }, remove: [], seed: [] };
    });
    let done = false;
    void storage.restoreKeptStorage().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(storage.RESTORE_RETRY_MS * 2);
    expect(done, 'nothing read while the host says wait').toBe(false);
    expect(localStorage.getItem('salvek.config')).toBe('"old"');
    await vi.advanceTimersByTimeAsync(storage.RESTORE_RETRY_MS * 2);
    expect(done).toBe(true);
    expect(localStorage.getItem('salvek.config')).toBe('"new"');
  });

  it('a large text the keeper holds is changed by sending the change alone; refused, it goes whole', async () => {
    const big = 'r'.repeat(storage.CHANGE_FROM_LENGTH);
    localStorage.setItem('salvek.prayers', `{"a":"${big}"}`);
    let version = 7;
    let refuse = false;
    const kept = hostCopy();
    bridge.replies.set('restore_stored_values', () => ({
      put: {},
      remove: [],
      seed: [],
      versions: { 'salvek.prayers': 7 },
    }));
    bridge.replies.set('keep_stored_value', (args: Record<string, unknown>) => {
      kept.set(args.key as string, args.text as string);
      return { version: (version += 1) };
    });
    bridge.replies.set('keep_stored_change', (args: Record<string, unknown>) => {
      if (refuse || args.version !== version) throw new Error("the keeper's text of salvek.prayers has changed since");
      const before = kept.get('salvek.prayers') ?? localStorage.getItem('salvek.prayers')!;
      const at = args.at as number;
      kept.set(
        'salvek.prayers',
        before.slice(0, at) + (args.insert as string) + before.slice(at + (args.remove as number)),
      );
      return { version: (version += 1) };
    });
    await storage.restoreKeptStorage();
    const page = storage.pageStorage()!;
    const changes = () => bridge.calls.filter((c) => c.name === 'keep_stored_change');
    const wholes = () => bridge.calls.filter((c) => c.name === 'keep_stored_value');

    page.setItem('salvek.prayers', `{"a":"${big}","b":1}`);
    expect(await storage.writesKept()).toBe(true);
    expect(changes().map((c) => c.args)).toEqual([
      { key: 'salvek.prayers', version: 7, at: big.length + 7, remove: 0, insert: ',"b":1' },
    ]);
    page.setItem('salvek.prayers', `{"a":"${big}","b":2}`);
    expect(await storage.writesKept()).toBe(true);
    expect(changes()[1].args).toMatchObject({ version: 8, remove: 1, insert: '2' });
    expect(wholes()).toHaveLength(0);

    refuse = true;
    page.setItem('salvek.prayers', `{"a":"${big}","b":3}`);
    expect(await storage.writesKept()).toBe(true);
    expect(
      wholes().map((c) => c.args.text),
      'refused, the whole text',
    ).toEqual([`{"a":"${big}","b":3}`]);
    expect(kept.get('salvek.prayers')).toBe(`{"a":"${big}","b":3}`);
  });

  it.each([
    ['an entry added at the end', '{"a":1}', '{"a":1,"b":2}', { at: 6, remove: 0, insert: ',"b":2' }],
    ['a value changed in the middle', '{"a":1,"b":2}', '{"a":5,"b":2}', { at: 5, remove: 1, insert: '5' }],
    ['a repeated character', 'aaaa', 'aaaaa', { at: 4, remove: 0, insert: 'a' }],
    ['everything', 'abc', 'xyz', { at: 0, remove: 3, insert: 'xyz' }],
    ['the same text', 'abc', 'abc', { at: 3, remove: 0, insert: '' }],
    // 😀 is \ud83d\ude00, 😁 \ud83d\ude01: the change takes the whole pair
    ['inside a pair of halves', 'x😀y', 'x😁y', { at: 1, remove: 2, insert: '😁' }],
    ['a pair after a shared high half', '😀', '😀😀', { at: 2, remove: 0, insert: '😀' }],
  ])('the change between two texts: %s', (_what, before, after, change) => {
    expect(storage.changeBetween(before, after)).toEqual(change);
    const { at, remove, insert } = storage.changeBetween(before, after);
    expect(before.slice(0, at) + insert + before.slice(at + remove)).toBe(after);
  });

  it('the digest is the host’s: FNV-1a over the UTF-8 bytes with their count', () => {
    expect(storage.keptDigest('')).toBe('0:811c9dc5');
    expect(storage.keptDigest('a')).toBe('1:e40c292c');
    expect(storage.keptDigest('صلاة')).toBe('8:2612e5bd');
  });
});
