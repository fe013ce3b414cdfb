import { afterEach, describe, expect, it, vi } from 'vitest';
import { HostRefusal, installFakeBridge, removeFakeBridge } from './test-support/bridge.fake';
import { emitEvent, listenEvent } from './event';
import { NO_HOST_TEXT } from './bridge';
import * as loaders from './loaders';
import { windowLabels } from './labels';

afterEach(removeFakeBridge);

function bridgeWithEvents(label: string = windowLabels.main) {
  const bridge = installFakeBridge(label);
  for (const name of ['plugin:event|listen', 'plugin:event|unlisten', 'plugin:event|emit'])
    bridge.replies.set(name, null);
  return bridge;
}

describe('events', () => {
  it('hands a listener only the events of its name, with the payload', async () => {
    const bridge = bridgeWithEvents();
    const seen: unknown[] = [];
    const off = await listenEvent('go-hint-state', (e) => seen.push(e.payload));
    expect(bridge.calls).toEqual([{ name: 'plugin:event|listen', args: { event: 'go-hint-state' } }]);
    bridge.deliver('prayer-runtime-event', { id: 'x' });
    bridge.deliver('go-hint-state', { visible: true });
    bridge.deliver('go-hint-state', 0);
    expect(seen).toEqual([{ visible: true }, 0]);

    off();
    off();
    bridge.deliver('go-hint-state', { visible: false });
    expect(seen).toHaveLength(2);
    expect(bridge.handlerCount()).toBe(0);
    await vi.waitFor(() =>
      expect(bridge.calls.filter((c) => c.name === 'plugin:event|unlisten')).toEqual([
        { name: 'plugin:event|unlisten', args: { event: 'go-hint-state' } },
      ]),
    );
  });

  it('rejects with the host text and keeps no handler when the host refuses the listener', async () => {
    const bridge = bridgeWithEvents();
    bridge.replies.set('plugin:event|listen', () => {
      throw new HostRefusal('plugin:event|listen not allowed on window widget');
    });
    await expect(listenEvent('strict-attention', () => {})).rejects.toThrow(
      'plugin:event|listen not allowed on window widget',
    );
    expect(bridge.handlerCount()).toBe(0);
  });

  it('sends an event with or without a payload', async () => {
    const bridge = bridgeWithEvents();
    await emitEvent('strict-preview-started', { startedAt: 1 });
    await emitEvent('strict-preview-cancelled');
    expect(bridge.calls).toEqual([
      { name: 'plugin:event|emit', args: { event: 'strict-preview-started', payload: { startedAt: 1 } } },
      { name: 'plugin:event|emit', args: { event: 'strict-preview-cancelled' } },
    ]);
  });

  it('is reachable through the loaders with the same behaviour', async () => {
    const bridge = bridgeWithEvents();
    const seen: unknown[] = [];
    const off = await loaders.listenEvent('coaching-presented', (e) => seen.push(e.payload));
    bridge.deliver('coaching-presented', 'hi');
    off();
    await loaders.emitEvent('strict-attention', null);
    expect(seen).toEqual(['hi']);
    expect(bridge.calls.at(-1)).toEqual({
      name: 'plugin:event|emit',
      args: { event: 'strict-attention', payload: null },
    });
  });

  it('fails in a plain browser', async () => {
    await expect(listenEvent('final-pause-returned', () => {})).rejects.toThrow(NO_HOST_TEXT);
  });
});
