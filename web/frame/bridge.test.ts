import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './test-support/bridge.fake';
import { invokeCommand, isDesktopApp, NO_HOST_TEXT } from './bridge';

afterEach(removeFakeBridge);

describe('bridge core', () => {
  it('knows the desktop by the bridge object alone', () => {
    expect(isDesktopApp()).toBe(false);
    const bridge = installFakeBridge();
    expect(isDesktopApp()).toBe(true);
    expect(bridge.calls).toEqual([]);
  });

  it('fails every call in a plain browser', async () => {
    await expect(invokeCommand('get_final_pause')).rejects.toThrow(NO_HOST_TEXT);
  });

  it('sends the arguments as one JSON object and resolves with the reply value', async () => {
    const bridge = installFakeBridge();
    bridge.replies.set('get_final_pause', { endMs: 5, phase: 'idle' });
    bridge.replies.set('set_reminder_widget', null);
    await expect(invokeCommand('get_final_pause')).resolves.toEqual({ endMs: 5, phase: 'idle' });
    await expect(invokeCommand('set_reminder_widget', { widget: 'ring', visible: true })).resolves.toBeNull();
    expect(bridge.calls).toEqual([
      { name: 'get_final_pause', args: {} },
      { name: 'set_reminder_widget', args: { widget: 'ring', visible: true } },
    ]);
  });

  it.each([
    [
      'an Error',
      new Error('This command is restricted to the main window'),
      'This command is restricted to the main window',
    ],
    ['a bare text', 'plugin:shell|open not allowed on window ring', 'plugin:shell|open not allowed on window ring'],
  ])('passes the host error text on exactly from %s', async (_kind, rejection, text) => {
    const bridge = installFakeBridge();
    bridge.invoke = () => Promise.reject(rejection);
    const failure = await invokeCommand('sync_final_focus', { endMs: 0 }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(text);
  });

  it('refuses a reply that is not JSON', async () => {
    const bridge = installFakeBridge();
    bridge.invoke = () => Promise.resolve('{oops');
    await expect(invokeCommand('get_final_pause')).rejects.toThrow('unreadable reply to get_final_pause');
  });
});
