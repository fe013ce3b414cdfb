// @vitest-environment jsdom
import { act, Profiler } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../frame/event';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../frame/test-support/bridge.fake';
import { HostRefusal } from '../frame/test-support/bridge.fake';
import { holdKeeps } from '../frame/test-support/heldKeeps';
import { copyOfDefaultConfig } from '../prayer/config/model';
import { buildDayPlans, type DayPlan } from '../prayer/plans';
import { SETTINGS_REFUSED_TEXT } from '../prayer/config/texts';
import AppRoot from './AppRoot';
import { rootTexts } from './frame/texts';
import { saveSettings, startWidgetPreview, STRICT_PREVIEW_KEY } from './root/actions';
import { noteTrayHost } from '../settings/startup/trayHost';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
const text = (selector: string) => container.querySelector(selector)?.textContent;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

let commits = 0;

async function mount() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  commits = 0;
  await act(async () =>
    root.render(
      <Profiler id="root" onRender={() => (commits += 1)}>
        <AppRoot />
      </Profiler>,
    ),
  );
  await advance(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  // 2026-01-15 10:00:00 in Cairo: dhuhr is ahead.
  vi.setSystemTime(Date.UTC(2026, 0, 15, 8, 0, 0));
  localStorage.clear();
  bridge = installFakeBridge('main');
  // The host answers the page's calls, the final focus's statement after the load among them.
  for (const name of [
    'plugin:event|listen',
    'plugin:event|unlisten',
    'sync_runtime_schedule_command',
    'sync_final_focus',
    'keep_stored_value',
  ])
    bridge.replies.set(name, null);
});

afterEach(() => {
  act(() => root?.unmount());
  container?.remove();
  removeFakeBridge();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('the main window root', () => {
  it('on a fresh profile stores the defaults, shows the day page and hands the plans to the host', async () => {
    localStorage.setItem('salvek.nativeDemoActive', 'true'); // left over from an earlier run
    await mount();
    expect(JSON.parse(localStorage.getItem('salvek.config') as string)).toEqual(copyOfDefaultConfig());
    expect(localStorage.getItem('salvek.nativeDemoActive')).toBeNull();
    expect(text('#runtimeStatus > span')).toBe('نسخة لينكس • المواقيت محسوبة محليًا');
    expect(text('#headerLocation')).toBe('الإسماعيلية');
    expect(container.querySelectorAll('#timelineTrack [data-plan]')).toHaveLength(5);
    const sent = bridge.calls.filter((c) => c.name === 'sync_runtime_schedule_command');
    expect(sent).toHaveLength(1);
    const events = (sent[0].args.payload as { events: { id: string }[] }).events;
    // Two events for each of today's and tomorrow's plans.
    expect(events).toHaveLength(20);
  });

  it('ticks every second without rebuilding the bar or sending the schedule again', async () => {
    await mount();
    const before = text('#countdownClock') as string;
    const firstSegment = container.querySelector('#timelineTrack [data-plan]');
    await advance(1000);
    const after = text('#countdownClock') as string;
    const secs = (t: string) => t.split(':').reduce((s, p) => s * 60 + Number(p), 0);
    expect(secs(before) - secs(after)).toBe(1);
    expect(container.querySelector('#timelineTrack [data-plan]')).toBe(firstSegment);
    expect(bridge.calls.filter((c) => c.name === 'sync_runtime_schedule_command')).toHaveLength(1);
  });

  it('on the day page only the countdown turns the seconds; the root renders again at the next minute', async () => {
    // 10:00:00.5 in Cairo.
    vi.setSystemTime(Date.UTC(2026, 0, 15, 8, 0, 0, 500));
    await mount();
    const secs = (t: string | null | undefined) => (t ?? '').split(':').reduce((s, p) => s * 60 + Number(p), 0);
    const start = secs(text('#countdownClock'));
    const pin = text('#livePin > .live-pin-label');
    const settled = commits;
    for (let i = 1; i <= 5; i += 1) {
      await advance(1000);
      expect(start - secs(text('#countdownClock'))).toBe(i);
    }
    expect(commits).toBe(settled);
    await advance(55_000);
    expect(commits).toBeGreaterThan(settled);
    expect(text('#livePin > .live-pin-label')).not.toBe(pin);
    expect(start - secs(text('#countdownClock'))).toBe(60);
  });

  it('a failing write shows the storage warning in the status strip', async () => {
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === 'salvek.prayers') throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    await mount();
    expect(text('#runtimeStatus > span')).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');
  });

  it('a later complete write clears the storage warning', async () => {
    let full = true;
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (full && key === 'salvek.prayers') throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    await mount();
    expect(text('#runtimeStatus > span')).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');

    // Room again; the next change of the user's data (another place, saved) writes every key.
    full = false;
    const click = async (selector: string) => {
      await act(async () => container.querySelector<HTMLElement>(selector)!.click());
      await advance(0);
    };
    await click('.header-context > button');
    const city = container.querySelector<HTMLSelectElement>('#settingsCity')!;
    await act(async () => {
      city.value = [...city.options].find((o) => o.value !== '' && !o.selected)!.value;
      city.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await click('#saveLocation');
    expect(JSON.parse(localStorage.getItem('salvek.config')!).city).not.toBe('الإسماعيلية');
    await click('header nav a');
    expect(text('#runtimeStatus > span')).toBe('نسخة لينكس • المواقيت محسوبة محليًا');
  });
});

describe('the root’s saves with a storage that cannot keep them', () => {
  // The two ways a write is lost: the local storage is full, or the host says the profile's disk is.
  let full = false;
  const ways: [string, (now: boolean) => void][] = [
    [
      'a full local storage',
      (now) => {
        full = now;
        if (vi.isMockFunction(Storage.prototype.setItem)) return;
        const setItem = Storage.prototype.setItem;
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
          if (full && this.getItem(key) !== value) throw new DOMException('full', 'QuotaExceededError');
          setItem.call(this, key, value);
        });
      },
    ],
    [
      'a profile the host says cannot keep a write',
      (now) => {
        bridge.replies.set('check_storage', { writable: !now });
        bridge.deliver('storage-state', { writable: !now });
      },
    ],
  ];
  beforeEach(() => {
    full = false;
    bridge.replies.set('sync_startup_setting', null);
  });
  const click = async (selector: string) => {
    await act(async () => container.querySelector<HTMLElement>(selector)!.click());
    await advance(0);
  };
  const pickAnotherCity = async () => {
    const city = container.querySelector<HTMLSelectElement>('#settingsCity')!;
    const other = [...city.options].find((o) => o.value !== '' && !o.selected)!;
    await act(async () => {
      city.value = other.value;
      city.dispatchEvent(new Event('change', { bubbles: true }));
    });
    return other.textContent;
  };
  const storedCity = () => JSON.parse(localStorage.getItem('salvek.config')!).city as string;
  // The settings page open, the storage full, and another city in the draft.
  const changeCityWhileFull = async (fill: (now: boolean) => void) => {
    await mount();
    fill(false);
    await click('.header-context > button');
    fill(true);
    await advance(0);
    await pickAnotherCity();
  };

  it.each(ways)(
    'with %s a settings save announces the failure, stays dirty, and the same button saves later',
    async (_what, fill) => {
      await changeCityWhileFull(fill);
      await click('#btn-save');
      expect(text('[role="status"].toast')).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك قبل إغلاق الصفحة.');
      expect(storedCity()).toBe('الإسماعيلية');
      expect(container.querySelector<HTMLButtonElement>('#btn-save')!.disabled).toBe(false);

      fill(false);
      await advance(0);
      await click('#btn-save');
      expect(text('[role="status"].toast')).toBe('تم حفظ التفضيلات محليًا.');
      expect(storedCity()).not.toBe('الإسماعيلية');
      expect(container.querySelector<HTMLButtonElement>('#btn-save')!.disabled).toBe(true);
    },
  );

  it('a settings save writes the configuration once and leaves the records, which it did not change, alone', async () => {
    await mount();
    await click('.header-context > button');
    await pickAnotherCity();
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    await click('#btn-save');
    expect(text('[role="status"].toast')).toBe('تم حفظ التفضيلات محليًا.');
    const writes = setItem.mock.calls.map(([key]) => key).filter((key) => key !== 'salvek.muted');
    expect(writes.filter((key) => key === 'salvek.config')).toHaveLength(1);
    expect(new Set(writes).size).toBe(writes.length);
    expect(writes).not.toContain('salvek.prayers');
    expect(storedCity()).not.toBe('الإسماعيلية');
  });

  it('with a host that cannot keep its copy a settings save and a saved place announce the failure', async () => {
    await changeCityWhileFull(() => {});
    bridge.replies.set('keep_stored_value', () => {
      throw new Error('the kept copy of salvek.config could not be written: No space left on device');
    });
    await click('#btn-save');
    expect(text('[role="status"].toast')).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك قبل إغلاق الصفحة.');
    expect(container.querySelector<HTMLButtonElement>('#btn-save')!.disabled).toBe(false);
    await pickAnotherCity();
    await click('#saveLocation');
    expect(container.textContent).toContain('تعذر حفظ المكان؛ حاول مجددًا.');

    bridge.replies.set('keep_stored_value', null);
    await pickAnotherCity();
    await click('#btn-save');
    expect(text('[role="status"].toast')).toBe('تم حفظ التفضيلات محليًا.');
  });

  it.each(ways)('with %s a saved place reports the failure and keeps the stored place', async (_what, fill) => {
    await changeCityWhileFull(fill);
    await click('#saveLocation');
    expect(storedCity()).toBe('الإسماعيلية');
    expect(container.textContent).toContain('تعذر حفظ المكان؛ حاول مجددًا.');
    expect(container.textContent).not.toContain('تم حفظ المكان');

    fill(false);
    await advance(0);
    await click('#saveLocation');
    expect(storedCity()).not.toBe('الإسماعيلية');
  });

  // The root's saves from the statistics page: how each starts and ends, what shows it done, and its
  // failure text.
  const dialogButton = (name: string) =>
    [...container.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find((b) => b.textContent === name)!;
  const cellLook = () => container.querySelector('[data-record-key="2026-01-14:fajr"]')!.className;
  const rootSaves: [string, () => Promise<void>, () => Promise<void>, () => () => boolean][] = [
    [
      'a missed mark',
      () => click('button.history-cell[data-record-key="2026-01-14:fajr"]'),
      () => act(async () => dialogButton('لم أُصلِّها').click()),
      () => {
        const before = cellLook();
        return () => cellLook() !== before;
      },
    ],
    [
      'a new tracking start',
      async () => {
        await click('#historyTrackingEdit');
        const select = container.querySelector<HTMLSelectElement>('[role="dialog"] select')!;
        await act(async () => {
          select.value = '2026-01-14';
          select.dispatchEvent(new Event('change', { bubbles: true }));
        });
      },
      () =>
        act(async () => container.querySelector<HTMLButtonElement>('[role="dialog"] .prayer-entry-primary')!.click()),
      () => () => container.querySelector('[role="dialog"]') === null,
    ],
  ];
  const saveOutcomes = [
    ['keeps', false],
    ['refuses', true],
  ] as const;

  it.each(rootSaves.flatMap((save) => saveOutcomes.map(([what, refuse]) => [save[0], what, refuse, save] as const)))(
    '%s the host %s is shown and announced only once it is kept',
    async (_save, _what, refuse, [, open, confirm, watch]) => {
      await mount();
      await act(async () => container.querySelectorAll<HTMLElement>('header nav a')[1].click());
      await open();
      const keeps = holdKeeps(bridge, refuse);
      const done = watch();
      await confirm();
      await advance(0);
      const toast = () => text('[role="status"].toast') ?? '';
      expect(toast(), 'nothing is said while the host keeps it').toBe('');
      expect(done(), 'nothing shows while the host keeps it').toBe(false);
      while (keeps.answer()) await advance(0);
      expect(done()).toBe(!refuse);
      if (refuse) expect(toast()).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');
      else expect(toast()).not.toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');
    },
  );

  it('the host’s word shows the storage warning, and what could not be kept is written once it can', async () => {
    await mount();
    bridge.replies.set('check_storage', { writable: false });
    bridge.deliver('storage-state', { writable: false });
    await advance(0);
    expect(text('#runtimeStatus > span')).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');
    // The mute flag aside, the answers of the day go through the write sequence: lost while the disk is full.
    localStorage.removeItem('salvek.logs');
    bridge.replies.set('check_storage', { writable: true });
    bridge.deliver('storage-state', { writable: true });
    await advance(0);
    expect(text('#runtimeStatus > span')).toBe('نسخة لينكس • المواقيت محسوبة محليًا');
    expect(localStorage.getItem('salvek.logs')).toBe('[]');
  });
});

describe('the root’s host actions', () => {
  it('a save follows the start-at-login registration and stops with the host’s refusal', async () => {
    const draft = copyOfDefaultConfig();
    draft.launchAtLogin = true;
    bridge.replies.set('sync_startup_setting', () => {
      throw new HostRefusal('the program runs from a temporary folder');
    });
    expect(await saveSettings(draft, localStorage)).toEqual({
      ok: false,
      message: 'the program runs from a temporary folder',
    });
    bridge.replies.set('sync_startup_setting', null);
    const saved = await saveSettings(draft, localStorage);
    expect(saved).toMatchObject({ ok: true, message: rootTexts.settingsSaved });
    expect(bridge.calls.filter((c) => c.name === 'sync_startup_setting').map((c) => c.args)).toEqual([
      { desired: true },
      { desired: true },
    ]);
    expect(await saveSettings({ ...draft, city: ' ' }, localStorage)).toEqual({
      ok: false,
      message: SETTINGS_REFUSED_TEXT,
    });
  });

  it('the widget preview writes its record and asks for the ring widget; a refusal undoes it', async () => {
    bridge.replies.set('plugin:event|emit', null);
    bridge.replies.set('set_reminder_widget', null);
    expect(await startWidgetPreview(copyOfDefaultConfig(), localStorage, () => 1000)).toBe('');
    expect(localStorage.getItem(STRICT_PREVIEW_KEY)).toBe(
      '{"start":1000,"ready":21000,"adhan":36000,"name":"تجربة","demo":true,"variant":"ring","attention":"gentle"}',
    );
    expect(bridge.calls.at(-1)).toEqual({ name: 'set_reminder_widget', args: { variant: 'ring', visible: true } });
    bridge.replies.delete('set_reminder_widget');
    expect(await startWidgetPreview(copyOfDefaultConfig(), localStorage)).toBe(rootTexts.previewFailed);
    expect(localStorage.getItem(STRICT_PREVIEW_KEY)).toBeNull();
    removeFakeBridge();
    expect(await startWidgetPreview(copyOfDefaultConfig(), localStorage)).toBe(
      'معاينة الصارم الكاملة متاحة في نسخة لينكس.',
    );
  });
});

describe('the root while the window is hidden', () => {
  let visibility: DocumentVisibilityState = 'visible';
  beforeEach(() => {
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  });
  const setVisibility = (next: DocumentVisibilityState) =>
    act(() => {
      visibility = next;
      document.dispatchEvent(new Event('visibilitychange'));
    });

  it('renders nothing within a quarter hour while hidden, and everything at once when shown again', async () => {
    // 10:00:00.5 in Cairo.
    vi.setSystemTime(Date.UTC(2026, 0, 15, 8, 0, 0, 500));
    await mount();
    const shown = text('#countdownClock');
    const pin = text('#livePin > .live-pin-label');
    await setVisibility('hidden');
    const hiddenAt = text('#countdownClock');
    const hiddenCommits = commits;
    // Minutes turn and the page wakes for none of them (no plan instant falls before 10:15).
    await advance(14 * 60_000);
    expect([text('#countdownClock'), commits]).toEqual([hiddenAt, hiddenCommits]);
    await advance(60_000);
    // The quarter hour turned: the page renders the present (its time and its countdown).
    expect(text('#countdownClock')).not.toBe(hiddenAt);
    expect(text('#livePin > .live-pin-label')).not.toBe(pin);
    const atQuarter = text('#countdownClock');
    await advance(65_000);
    expect(text('#countdownClock')).toBe(atQuarter);
    await setVisibility('visible');
    const secs = (t: string | null | undefined) => (t ?? '').split(':').reduce((s, p) => s * 60 + Number(p), 0);
    expect(secs(atQuarter) - secs(text('#countdownClock'))).toBe(65);
    await advance(1_000);
    expect(secs(atQuarter) - secs(text('#countdownClock'))).toBe(66);
    expect(shown).not.toBe(text('#countdownClock'));
  });

  it('after a night hidden hands the new day over and shows what a fresh start shows', async () => {
    // Hidden at 22:00 in Cairo, shown again at 07:20:30 the next morning.
    vi.setSystemTime(Date.UTC(2026, 0, 15, 20, 0, 0, 0));
    await mount();
    await setVisibility('hidden');
    await advance((9 * 60 + 20) * 60_000 + 30_500);
    const handedOver = () =>
      bridge.calls
        .filter((c) => c.name === 'sync_runtime_schedule_command')
        .map((c) => JSON.stringify(c.args))
        .at(-1) ?? '';
    // The date turned while hidden: the day after's plans went to the host before any showing.
    expect(handedOver()).toContain('2026-01-17:');
    await setVisibility('visible');
    const views = ['#countdownClock', '#livePin > .live-pin-label'];
    const resumed = views.map(text);
    const resumedHandOver = handedOver();
    act(() => root.unmount());
    container.remove();
    await mount();
    expect(views.map(text)).toEqual(resumed);
    expect(handedOver()).toBe(resumedHandOver);
  });

  it("wakes at the host's word of a resume after two days asleep and hands the new days over", async () => {
    // Hidden at 22:00 in Cairo; the machine sleeps (no timer runs) until 07:20:30 two days later.
    vi.setSystemTime(Date.UTC(2026, 0, 15, 20, 0, 0, 0));
    await mount();
    await setVisibility('hidden');
    const handedOver = () =>
      bridge.calls
        .filter((c) => c.name === 'sync_runtime_schedule_command')
        .map((c) => JSON.stringify(c.args))
        .at(-1) ?? '';
    const before = handedOver();
    vi.setSystemTime(Date.UTC(2026, 0, 17, 5, 20, 30, 0));
    await advance(0);
    // Its timers slept too: until told, the page holds the old days.
    expect(handedOver()).toBe(before);
    act(() => bridge.deliver('wall-clock-changed', null));
    await advance(0);
    expect(handedOver()).toContain('2026-01-17:');
    expect(handedOver()).toContain('2026-01-18:');
    expect(handedOver()).not.toContain('2026-01-16:');
    // What it shows and hands over is what a page started at that instant does.
    const views = ['#countdownClock', '#livePin > .live-pin-label'];
    const woken = [views.map(text), handedOver()];
    act(() => root.unmount());
    container.remove();
    await mount();
    expect([views.map(text), handedOver()]).toEqual(woken);
  });

  it('asks about the prayer and brings the prayer screen at its adhan', async () => {
    bridge.replies.set('sync_final_focus', null);
    const dhuhr = buildDayPlans(Date.UTC(2026, 0, 15, 8, 0), copyOfDefaultConfig()).find(
      (p) => p.prayer === 'dhuhr',
    ) as DayPlan;
    vi.setSystemTime(dhuhr.adhanAt - 2_500);
    await mount();
    await setVisibility('hidden');
    const prompt = () => container.querySelector<HTMLElement>('#prayerReturnPrompt')?.dataset.prayerKey;
    expect(prompt()).toBe('2026-01-15:fajr');
    const screen = () => document.documentElement.classList.contains('strict-final-active');
    await advance(2_000);
    expect([prompt(), screen()]).toEqual(['2026-01-15:fajr', false]);
    await advance(1_000);
    expect([prompt(), screen()]).toEqual([dhuhr.key, true]);
    expect(bridge.calls.filter((c) => c.name === 'sync_final_focus').at(-1)?.args).toMatchObject({ pauseUntilMs: 0 });
  });
});

describe('the way out without a tray icon', () => {
  const quits = () => bridge.calls.filter((c) => c.name === 'quit_app').length;
  const quitButton = () => container.querySelector<HTMLButtonElement>('#quitWithoutTray');
  const pressCtrlQ = () =>
    act(() => {
      // The Q key of an Arabic layout: the key's place counts, not its letter.
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyQ', key: 'ض', ctrlKey: true, bubbles: true }));
    });
  const status = (trayHost: boolean) => ({ enabled: false, registeredHere: false, temporary: false, trayHost });

  beforeEach(() => bridge.replies.set('quit_app', null));
  afterEach(() => noteTrayHost({ trayHost: true }));

  it('shows a quit button in the app bar of every page, and Ctrl+Q quits too', async () => {
    bridge.replies.set('startup_status', status(false));
    await mount();
    await vi.waitFor(() => expect(quitButton()?.hidden).toBe(false));
    expect(quitButton()?.textContent).toContain('خروج');
    await act(async () => quitButton()?.click());
    expect(quits()).toBe(1);
    await pressCtrlQ();
    expect(quits()).toBe(2);
    await act(async () => container.querySelector<HTMLElement>('.header-context > button')?.click());
    expect(container.querySelector('#settings-panel-0')).not.toBeNull();
    expect(quitButton()?.hidden).toBe(false);
  });

  it('with a tray icon nothing changes: no button, and Ctrl+Q does nothing', async () => {
    bridge.replies.set('startup_status', status(true));
    await mount();
    await vi.waitFor(() => expect(bridge.calls.map((c) => c.name)).toContain('startup_status'));
    await advance(0);
    expect(quitButton()?.hidden).toBe(true);
    await pressCtrlQ();
    expect(quits()).toBe(0);
  });

  it('a tray host that comes up later takes the way out back at the next focus of the window', async () => {
    bridge.replies.set('startup_status', status(false));
    await mount();
    await vi.waitFor(() => expect(quitButton()?.hidden).toBe(false));
    bridge.replies.set('startup_status', status(true));
    await act(async () => window.dispatchEvent(new Event('focus')));
    await vi.waitFor(() => expect(quitButton()?.hidden).toBe(true));
    await pressCtrlQ();
    expect(quits()).toBe(0);
  });
});
