import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { errorText, LAST_FINAL_FOCUS_ERROR_KEY, retryHostCall, type RetryOutcome } from './retry';

function memoryStorage() {
  const items = new Map<string, string>();
  const writes: [string, string][] = [];
  return {
    items,
    writes,
    setItem(key: string, value: string) {
      writes.push([key, value]);
      items.set(key, value);
    },
  };
}

describe('retry rule', () => {
  beforeEach(() => vi.useFakeTimers({ now: 1_000_000 }));
  afterEach(() => vi.useRealTimers());

  it('tries again 600 ms after the first failure and 1,200 ms after the second, then gives up', async () => {
    const storage = memoryStorage();
    const startedAt: number[] = [];
    const call = vi.fn(async (n: number) => {
      startedAt.push(Date.now());
      throw new Error(`final focus failed ${n}`);
    });
    const run = retryHostCall(call, { failureKey: LAST_FINAL_FOCUS_ERROR_KEY, storage });
    let outcome: RetryOutcome<unknown> | null = null;
    void run.outcome.then((o) => (outcome = o));

    await vi.advanceTimersByTimeAsync(599);
    expect(call).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(call).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1199);
    expect(call).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(call).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(call).toHaveBeenCalledTimes(3);

    expect(startedAt).toEqual([1_000_000, 1_000_600, 1_001_800]);
    expect(call.mock.calls.map((c) => c[0])).toEqual([0, 1, 2]);
    // Every failed attempt overwrites the key; the last failure remains.
    expect(storage.writes.map(([k]) => k)).toEqual([
      LAST_FINAL_FOCUS_ERROR_KEY,
      LAST_FINAL_FOCUS_ERROR_KEY,
      LAST_FINAL_FOCUS_ERROR_KEY,
    ]);
    expect(JSON.parse(storage.items.get(LAST_FINAL_FOCUS_ERROR_KEY)!)).toEqual({
      at: 1_001_800,
      detail: 'final focus failed 2',
    });
    expect(outcome).toMatchObject({ ok: false, cancelled: false });
    expect(errorText((outcome as unknown as { error: unknown }).error)).toBe('final focus failed 2');
  });

  it('stops at the first success and stores the caller’s own record for the failures before it', async () => {
    const storage = memoryStorage();
    const call = vi.fn().mockRejectedValueOnce('main window not found').mockResolvedValueOnce('done');
    const run = retryHostCall(call, {
      failureKey: 'salvek.lastReminderWindowError',
      storage,
      failureRecord: (error, attempt) => ({ attempt, detail: errorText(error), widget: 'ring' }),
    });
    await vi.advanceTimersByTimeAsync(600);
    await expect(run.outcome).resolves.toEqual({ ok: true, value: 'done' });
    await vi.advanceTimersByTimeAsync(5000);
    expect(call).toHaveBeenCalledTimes(2);
    expect(storage.writes).toEqual([
      [
        'salvek.lastReminderWindowError',
        JSON.stringify({ attempt: 0, detail: 'main window not found', widget: 'ring' }),
      ],
    ]);
  });

  it('after cancel starts no attempt and stores nothing more', async () => {
    const storage = memoryStorage();
    let fail!: (e: Error) => void;
    const call = vi
      .fn()
      .mockRejectedValueOnce(new Error('first'))
      .mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)));
    const run = retryHostCall(call, { failureKey: 'k', storage });
    await vi.advanceTimersByTimeAsync(600);
    expect(call).toHaveBeenCalledTimes(2);
    run.cancel();
    fail(new Error('second, after cancel'));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(call).toHaveBeenCalledTimes(2);
    expect(storage.writes).toHaveLength(1);
    await expect(run.outcome).resolves.toEqual({ ok: false, cancelled: true });
  });

  it('cancelled while waiting, the pending retry never runs', async () => {
    const call = vi.fn().mockRejectedValue(new Error('x'));
    const run = retryHostCall(call, { failureKey: 'k', storage: null });
    await vi.advanceTimersByTimeAsync(100);
    run.cancel();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(call).toHaveBeenCalledTimes(1);
  });

  it('goes on retrying when the diagnosis cannot be stored', async () => {
    const storage = {
      setItem() {
        throw new DOMException('full', 'QuotaExceededError');
      },
    };
    const call = vi.fn().mockRejectedValue(new Error('x'));
    const run = retryHostCall(call, { failureKey: 'k', storage });
    await vi.advanceTimersByTimeAsync(1800);
    expect(call).toHaveBeenCalledTimes(3);
    await expect(run.outcome).resolves.toMatchObject({ ok: false, cancelled: false });
  });
});

describe('errorText', () => {
  it.each([
    [new Error('poisoned lock: another task failed inside'), 'poisoned lock: another task failed inside'],
    ['timer not found', 'timer not found'],
    [{ code: 1 }, '{"code":1}'],
    [undefined, 'undefined'],
  ])('%s', (error, text) => expect(errorText(error)).toBe(text));
});
