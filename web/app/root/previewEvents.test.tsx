// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
// loaded up front: the bridge loads it on first use
import '../../frame/event';
import { installFakeBridge, removeFakeBridge } from '../../frame/test-support/bridge.fake';
import { useWidgetPreviewEvents, type WidgetPreviewHandlers } from './previewEvents';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Probe({ handlers, renewal }: { handlers: WidgetPreviewHandlers; renewal: number }) {
  useWidgetPreviewEvents(handlers, [renewal]);
  return null;
}

const flush = () => act(async () => {});

afterEach(() => removeFakeBridge());

describe('the root’s widget preview events', () => {
  it('hands each event to its handler, registers again on renewal and lets go on unmount', async () => {
    const bridge = installFakeBridge();
    for (const name of ['plugin:event|listen', 'plugin:event|unlisten']) bridge.replies.set(name, null);
    const handlers = { started: vi.fn(), cancelled: vi.fn(), adhan: vi.fn(), failed: vi.fn() };
    const root = createRoot(document.createElement('div'));
    act(() => root.render(<Probe handlers={handlers} renewal={1} />));
    await flush();
    bridge.deliver('strict-preview-started', null);
    bridge.deliver('strict-preview-adhan', null);
    bridge.deliver('strict-preview-cancelled', null);
    bridge.deliver('strict-preview-other', null);
    expect([handlers.started, handlers.adhan, handlers.cancelled].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);

    act(() => root.render(<Probe handlers={handlers} renewal={2} />));
    await flush();
    bridge.deliver('strict-preview-adhan', null);
    expect(handlers.adhan).toHaveBeenCalledTimes(2);
    const listens = bridge.calls.filter((c) => c.name === 'plugin:event|listen').length;
    expect(listens).toBe(6);
    act(() => root.unmount());
    expect(bridge.handlerCount()).toBe(0);
    expect(handlers.failed).not.toHaveBeenCalled();
  });

  it('reports a refused listener', async () => {
    installFakeBridge();
    const handlers = { started: vi.fn(), cancelled: vi.fn(), adhan: vi.fn(), failed: vi.fn() };
    const root = createRoot(document.createElement('div'));
    act(() => root.render(<Probe handlers={handlers} renewal={1} />));
    await flush();
    expect(handlers.failed).toHaveBeenCalled();
    act(() => root.unmount());
  });
});
