// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HostRefusal,
  installFakeBridge,
  removeFakeBridge,
  type FakeBridge,
} from '../../frame/test-support/bridge.fake';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { CONFIG_KEY } from '../../prayer/config/storage';
import { CONFIG_WRITE_FAILED_TEXT } from '../../prayer/config/texts';
import { mountSettings } from '../../settings/test-support/harness';
import { enableStartup, startupCheckNotice, type EnableStartupContext } from './startup';
import StartupPrompt from './StartupPrompt';
import { startupCardTexts, startupTexts } from '../../settings/startup/texts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ENABLED = 'plugin:autostart|is_enabled';
const SYNC = 'sync_startup_setting';
let bridge: FakeBridge;

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge('main');
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe('the check at the main window start', () => {
  it.each([
    [{ enabled: true, registeredHere: true, temporary: false }, ''],
    [{ enabled: true, registeredHere: true, temporary: true }, startupTexts.checkTemporary],
    [{ enabled: false, registeredHere: true, temporary: false }, startupTexts.checkNeedsReview],
    [{ enabled: true, registeredHere: false, temporary: false }, startupTexts.checkNeedsReview],
    [{ enabled: 'yes', registeredHere: true, temporary: false }, startupTexts.checkFailed],
  ])('status %j gives %j', async (status, notice) => {
    bridge.replies.set('startup_status', status);
    expect(await startupCheckNotice()).toBe(notice);
  });

  it('a failed query says so and changes nothing', async () => {
    bridge.replies.set('startup_status', () => {
      throw new HostRefusal('denied');
    });
    expect(await startupCheckNotice()).toBe(startupTexts.checkFailed);
    expect(bridge.calls.map((c) => c.name)).toEqual(['startup_status']);
  });
});

describe('enabling from the tour', () => {
  function context(storage: Storage | null = localStorage) {
    const stored: unknown[] = [];
    const ctx: EnableStartupContext = {
      storage,
      config: () => copyOfDefaultConfig(),
      stored: (config) => stored.push(config),
    };
    return { ctx, stored };
  }
  const syncs = () => bridge.calls.filter((c) => c.name === SYNC).map((c) => c.args.desired);

  it('registers, checks and stores the setting at once', async () => {
    let on = false;
    bridge.replies.set(ENABLED, () => on);
    bridge.replies.set(SYNC, () => {
      on = true;
      return null;
    });
    const { ctx, stored } = context();
    await enableStartup(ctx);
    expect(syncs()).toEqual([true]);
    expect(JSON.parse(localStorage.getItem(CONFIG_KEY) as string).launchAtLogin).toBe(true);
    expect(stored).toEqual([{ ...copyOfDefaultConfig(), launchAtLogin: true }]);
  });

  it('passes the host refusal through as it came and stores nothing', async () => {
    bridge.replies.set(ENABLED, false);
    bridge.replies.set(SYNC, () => {
      throw new HostRefusal('move the program first');
    });
    const { ctx, stored } = context();
    await expect(enableStartup(ctx)).rejects.toThrow('move the program first');
    expect(localStorage.getItem(CONFIG_KEY)).toBeNull();
    expect(stored).toEqual([]);
  });

  it('fails when the service still reports it off', async () => {
    bridge.replies.set(ENABLED, false);
    bridge.replies.set(SYNC, null);
    const { ctx, stored } = context();
    await expect(enableStartup(ctx)).rejects.toThrow(startupTexts.notEnabled);
    expect(stored).toEqual([]);
  });

  it.each([
    [false, [true, false]],
    [true, [true]],
  ])('a failed write undoes the registration only when it was off before (before: %s)', async (before, expected) => {
    let on = before;
    bridge.replies.set(ENABLED, () => on);
    bridge.replies.set(SYNC, (args: Record<string, unknown>) => {
      on = args.desired === true;
      return null;
    });
    const failing = {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
      removeItem: () => undefined,
    } as unknown as Storage;
    const { ctx, stored } = context(failing);
    await expect(enableStartup(ctx)).rejects.toThrow(CONFIG_WRITE_FAILED_TEXT);
    expect(syncs()).toEqual(expected);
    expect(stored).toEqual([]);
  });

  it('outside the application it fails without asking anything', async () => {
    removeFakeBridge();
    await expect(enableStartup(context().ctx)).rejects.toThrow(startupTexts.desktopRequired);
  });
});

describe('the prompt', () => {
  let root: Root;
  let container: HTMLDivElement;
  async function render(saved: boolean, onEnable: () => Promise<void>) {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root.render(<StartupPrompt saved={saved} onEnable={onEnable} />));
  }
  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });
  const button = () => container.querySelector('button');
  const alertText = () => container.querySelector('[role="alert"]')?.textContent ?? null;

  it('shows the status when the service and the settings agree', async () => {
    bridge.replies.set(ENABLED, true);
    await render(true, async () => undefined);
    expect(container.querySelector('[role="status"]')?.textContent).toBe(startupTexts.promptEnabled);
    expect(button()).toBeNull();
  });

  it('enables: busy while waiting, then the status', async () => {
    bridge.replies.set(ENABLED, false);
    let finish: () => void = () => undefined;
    const onEnable = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    await render(true, onEnable);
    await act(async () => button()?.click());
    expect(button()?.textContent).toBe(startupTexts.promptBusy);
    expect(button()?.disabled).toBe(true);
    await act(async () => button()?.click());
    expect(onEnable).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(container.querySelector('[role="status"]')?.textContent).toBe(startupTexts.promptEnabled);
  });

  it.each([
    [new Error('the host text'), 'the host text'],
    ['a plain text', 'a plain text'],
    [new Error(''), startupTexts.promptEnableFailed],
    [undefined, startupTexts.promptEnableFailed],
  ])('a failure %s shows %s and the button again', async (reason, shown) => {
    bridge.replies.set(ENABLED, false);
    await render(false, () => Promise.reject(reason));
    await act(async () => button()?.click());
    expect(alertText()).toBe(shown);
    expect(button()?.textContent).toBe(startupTexts.promptButton);
    expect(button()?.disabled).toBe(false);
  });

  it('a failed status read offers the button with its text', async () => {
    bridge.replies.set(ENABLED, () => {
      throw new HostRefusal('no');
    });
    await render(false, async () => undefined);
    expect(alertText()).toBe(startupTexts.promptReadFailed);
    expect(button()).not.toBeNull();
  });

  it('outside the application only says where it works', async () => {
    removeFakeBridge();
    await render(false, async () => undefined);
    expect(button()).toBeNull();
    expect(container.querySelector('small')?.textContent).toBe(startupTexts.promptBrowser);
  });
});

describe('the settings card', () => {
  it('in the application binds the check box to the draft', () => {
    const page = mountSettings();
    try {
      const box = page.$<HTMLInputElement>('#settings-panel-3 .settings-native-card input[data-field="launchAtLogin"]');
      expect(box.disabled).toBe(false);
      expect(page.$('#settingsStartup h2').textContent).toBe(startupCardTexts.title);
      expect(page.$('#settingsStartup .settings-hint').textContent).toBe(startupCardTexts.hintDesktop);
      box.click();
      expect(page.props.draft.launchAtLogin).toBe(true);
      expect(box.checked).toBe(true);
    } finally {
      page.dispose();
    }
  });

  it.each([
    [{ trayHost: false, windowRulesRefused: false }, [startupCardTexts.noTrayHost]],
    [{ trayHost: true, windowRulesRefused: true }, [startupCardTexts.windowRulesRefused]],
    [{ trayHost: false, windowRulesRefused: true }, [startupCardTexts.noTrayHost, startupCardTexts.windowRulesRefused]],
    [{ trayHost: true, windowRulesRefused: false }, []],
    [{}, []],
  ])('says what this desktop does not show (%o)', async (facts, expected) => {
    bridge.replies.set('startup_status', { enabled: false, registeredHere: false, temporary: false, ...facts });
    const page = mountSettings();
    try {
      await vi.waitFor(() => expect(bridge.calls.map((c) => c.name)).toContain('startup_status'));
      await act(async () => {});
      const shown = [...page.root.querySelectorAll('#settingsStartup .settings-desktop-notice')].map(
        (p) => p.textContent,
      );
      expect(shown).toEqual(expected);
      // Without a tray icon the hint sends the user to the app bar's quit, and the package name is one
      // isolated left-to-right run.
      const withoutTray = (facts as { trayHost?: boolean }).trayHost === false;
      expect(page.$('#settingsStartup .settings-hint').textContent).toBe(
        withoutTray ? startupCardTexts.hintNoTray : startupCardTexts.hintDesktop,
      );
      const names = [...page.root.querySelectorAll('#settingsStartup .settings-package-name')];
      expect(names.map((n) => [n.tagName, n.getAttribute('dir'), n.textContent])).toEqual(
        withoutTray ? [['BDI', 'ltr', 'gnome-shell-extension-appindicator']] : [],
      );
    } finally {
      page.dispose();
    }
  });

  it('adds no notice when the host cannot answer', async () => {
    bridge.replies.set('startup_status', () => {
      throw new HostRefusal('cannot read the autostart entry');
    });
    const page = mountSettings();
    try {
      await vi.waitFor(() => expect(bridge.calls.map((c) => c.name)).toContain('startup_status'));
      await act(async () => {});
      expect(page.root.querySelector('#desktopNotices')).toBeNull();
    } finally {
      page.dispose();
    }
  });

  it('outside the application is disabled and says where it works', () => {
    removeFakeBridge();
    const page = mountSettings();
    try {
      expect(page.$<HTMLInputElement>('#launchAtLogin').disabled).toBe(true);
      expect(page.$('#settingsStartup .settings-hint').textContent).toBe(startupCardTexts.hintBrowser);
    } finally {
      page.dispose();
    }
  });
});
