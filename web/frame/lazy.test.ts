import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from './test-support/bridge.fake';
import { windowLabels } from './labels';

const { loads, counted } = vi.hoisted(() => {
  const loads = { event: 0, window: 0, opener: 0, autostart: 0, dpi: 0 };
  // A module factory that counts how often the real module is loaded.
  const counted = (name: keyof typeof loads) => async (importOriginal: () => Promise<unknown>) => {
    loads[name] += 1;
    return importOriginal();
  };
  return { loads, counted };
});

vi.mock('./event', counted('event'));
vi.mock('./window', counted('window'));
vi.mock('./opener', counted('opener'));
vi.mock('./autostart', counted('autostart'));
vi.mock('./dpi', counted('dpi'));

afterEach(removeFakeBridge);

describe('on-demand bridge modules', () => {
  it('loads each module on first use only and reuses it afterwards', async () => {
    const core = await import('./loaders');
    expect(loads).toEqual({ event: 0, window: 0, opener: 0, autostart: 0, dpi: 0 });

    const bridge = installFakeBridge(windowLabels.main);
    bridge.replies.set('plugin:event|emit', null);
    await core.emitEvent('strict-attention-test');
    await core.emitEvent('strict-attention-test');
    expect(loads.event).toBe(1);
    expect(loads.window).toBe(0);

    // The window module brings the size and position module with it.
    const first = await core.loadWindowModule();
    const second = await core.loadWindowModule();
    expect(second).toBe(first);
    expect(loads).toEqual({ event: 1, window: 1, opener: 0, autostart: 0, dpi: 1 });

    bridge.replies.set('plugin:autostart|is_enabled', false);
    await expect((await core.loadAutostartModule()).isStartAtLoginEnabled()).resolves.toBe(false);
    await core.loadOpenerModule();
    await core.loadOpenerModule();
    expect(loads).toEqual({ event: 1, window: 1, opener: 1, autostart: 1, dpi: 1 });
  });
});
