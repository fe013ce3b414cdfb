import { describe, expect, it, vi } from 'vitest';
import { registerListener } from './listeners';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('listener registration from a view', () => {
  it('removes the listener when the view goes away after the registration resolved', async () => {
    const remove = vi.fn();
    const cleanup = registerListener(async () => remove);
    await Promise.resolve();
    await Promise.resolve();
    expect(remove).not.toHaveBeenCalled();
    cleanup();
    cleanup();
    expect(remove).toHaveBeenCalledTimes(1);
  });

  it('calls a removal that arrives after the view went away at once', async () => {
    const pending = deferred<() => void>();
    const remove = vi.fn();
    const cleanup = registerListener(() => pending.promise);
    cleanup();
    expect(remove).not.toHaveBeenCalled();
    pending.resolve(remove);
    await vi.waitFor(() => expect(remove).toHaveBeenCalledTimes(1));
  });

  it('drops a failed registration, reporting it only while the view lives', async () => {
    const onError = vi.fn();
    registerListener(() => Promise.reject(new Error('plugin:event|listen not allowed on window x')), onError);
    await vi.waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect((onError.mock.calls[0][0] as Error).message).toBe('plugin:event|listen not allowed on window x');

    const late = deferred<() => void>();
    const onLateError = vi.fn();
    registerListener(() => late.promise, onLateError)();
    late.reject(new Error('gone'));
    await new Promise((r) => setTimeout(r, 0));
    expect(onLateError).not.toHaveBeenCalled();
  });

  it('survives a registration that throws and a removal that fails', async () => {
    const cleanup = registerListener(() => {
      throw new Error('no host');
    });
    expect(() => cleanup()).not.toThrow();
    const failing = registerListener(async () => () => Promise.reject(new Error('unlisten failed')));
    await Promise.resolve();
    await Promise.resolve();
    expect(() => failing()).not.toThrow();
  });
});
