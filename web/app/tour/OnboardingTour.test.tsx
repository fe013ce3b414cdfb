// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadWindowModule } from '../../frame/loaders';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { defaultConfig } from '../../prayer/config/model';
import { START_TOUR_EVENT } from '../../settings/page/page';
import type { Tab } from '../frame/props';
import OnboardingTour, { ONBOARDING_KEY } from './OnboardingTour';
import { tourTexts } from './texts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
if (!Element.prototype.scrollIntoView) Element.prototype.scrollIntoView = () => undefined;
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

const VISIBLE = 'plugin:window|is_visible';
let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let tab: Tab;
let trayHost: boolean | null = null;
const navigations: Tab[] = [];

function render(suspended = false) {
  root.render(
    <OnboardingTour
      tab={tab}
      navigate={(next) => {
        navigations.push(next);
        tab = next;
        render(suspended);
      }}
      suspended={suspended}
      startup={{ saved: false, enable: async () => undefined }}
      trayHost={trayHost}
    />,
  );
}

async function mount(startTab: Tab = 'day') {
  tab = startTab;
  container = document.createElement('div');
  container.dataset.view = 'AppRoot';
  document.body.append(container);
  root = createRoot(container);
  await act(async () => render());
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const card = () => document.querySelector<HTMLElement>('.tour-card');
const title = () => card()?.querySelector('h2')?.textContent ?? null;
const buttonByText = (text: string) =>
  [...(card()?.querySelectorAll('button') ?? [])].find((b) => b.textContent === text) as HTMLButtonElement;
const click = (el: HTMLElement | null | undefined) => act(async () => el?.click());
const key = (k: string, shiftKey = false) =>
  act(async () => {
    document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: k, shiftKey, bubbles: true }));
  });

// The window module is loaded on demand; loaded once here, its import never outlasts a test.
beforeAll(async () => {
  await loadWindowModule();
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  sessionStorage.clear();
  navigations.length = 0;
  document.documentElement.className = '';
  bridge = installFakeBridge('main');
  bridge.replies.set(VISIBLE, true);
  bridge.replies.set('plugin:autostart|is_enabled', false);
});

afterEach(() => {
  trayHost = null;
  act(() => root?.unmount());
  container?.remove();
  document.body.replaceChildren();
  removeFakeBridge();
  vi.useRealTimers();
});

describe('the automatic start', () => {
  it('opens the introduction 650 ms after mounting when the window is shown', async () => {
    await mount();
    await advance(600);
    expect(card()).toBeNull();
    await advance(100);
    expect(title()).toBe(tourTexts.intro.title);
    expect(card()?.classList.contains('tour-intro')).toBe(true);
    expect(container.inert).toBe(true);
    expect(document.activeElement).toBe(card());
  });

  it('waits while the window is hidden and starts on its first focus once shown', async () => {
    bridge.replies.set(VISIBLE, false);
    await mount();
    await advance(1000);
    expect(card()).toBeNull();
    bridge.replies.set(VISIBLE, true);
    await act(async () => window.dispatchEvent(new Event('focus')));
    await advance(0);
    expect(title()).toBe(tourTexts.intro.title);
  });

  it('a stored outcome stops it; the explicit request starts it anyway', async () => {
    localStorage.setItem(ONBOARDING_KEY, JSON.stringify({ status: 'skipped', at: 1 }));
    await mount();
    await advance(1000);
    expect(card()).toBeNull();
    expect(bridge.calls.some((c) => c.name === VISIBLE)).toBe(false);
    await act(async () => window.dispatchEvent(new Event(START_TOUR_EVENT)));
    expect(title()).toBe(tourTexts.intro.title);
  });

  it('over the prayer screen neither start opens it', async () => {
    document.documentElement.classList.add('strict-final-active');
    await mount();
    await advance(1000);
    await act(async () => window.dispatchEvent(new Event(START_TOUR_EVENT)));
    expect(card()).toBeNull();
  });
});

describe('going through', () => {
  async function openTour(startTab: Tab = 'day', panel = '2') {
    sessionStorage.setItem('salvek.settingsTab', panel);
    await mount(startTab);
    await advance(700);
  }

  it.each([
    [false, tourTexts.lastStepWithoutTray],
    [true, tourTexts.steps[5].text],
    [null, tourTexts.steps[5].text],
  ])('the last step says how the program ends where the tray host is %s', async (host, text) => {
    trayHost = host;
    await openTour();
    await click(buttonByText(tourTexts.primary.intro));
    for (let i = 0; i < 5; i += 1) await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    expect(title()).toBe(tourTexts.steps[5].title);
    expect(card()?.querySelector('#tour-description')?.textContent).toBe(text);
  });

  it('closing the introduction stores nothing', async () => {
    await openTour();
    await click(card()?.querySelector<HTMLElement>('.tour-close'));
    expect(card()).toBeNull();
    expect(localStorage.getItem(ONBOARDING_KEY)).toBeNull();
    expect(container.inert).toBe(false);
  });

  it('walks the steps on their tabs, back to the introduction, and completes on the place panel', async () => {
    const panel = document.createElement('button');
    panel.id = 'settings-tab-0';
    const clicked = vi.fn();
    panel.addEventListener('click', clicked);
    // The last step's target, laid out where the card fits beside it.
    const startupCard = document.createElement('section');
    startupCard.className = 'settings-native-card';
    startupCard.getBoundingClientRect = () => DOMRect.fromRect({ x: 600, y: 100, width: 300, height: 200 });
    const panel3 = document.createElement('div');
    panel3.id = 'settings-panel-3';
    panel3.append(startupCard);
    document.body.append(panel, panel3);
    await openTour();
    await click(buttonByText(tourTexts.primary.intro));
    expect(navigations).toEqual(['settings']);
    expect(sessionStorage.getItem('salvek.settingsTab')).toBe('0');
    expect(title()).toBe(tourTexts.steps[0].title);
    expect(card()?.querySelector('.tour-count')?.textContent).toBe('خطوة 1 من 6');
    // No place card on this test page: after the search the card names where the part lives.
    await advance(3000);
    expect(card()?.querySelector('.tour-where')?.textContent).toBe('تقدر تلاقي الجزء ده في الإعدادات.');
    await click(buttonByText(tourTexts.previous));
    expect(title()).toBe(tourTexts.intro.title);
    await click(buttonByText(tourTexts.primary.intro));
    for (let i = 0; i < 5; i += 1) await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    expect(title()).toBe(tourTexts.steps[5].title);
    const frame = document.querySelector('.tour-frame');
    expect([frame?.getAttribute('x'), frame?.getAttribute('width')]).toEqual(['594', '312']);
    // The test window is 1024 px wide: no room on the right, so 18 px to the target's left.
    expect(card()?.style.left).toBe('226px');
    await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    expect(navigations).toEqual(['settings', 'day', 'settings', 'day', 'settings']);
    expect(title()).toBe(tourTexts.closing.title);
    expect(document.querySelector('.tour-frame')).toBeNull();
    await click(buttonByText(tourTexts.primary.closing));
    expect(card()).toBeNull();
    expect(JSON.parse(localStorage.getItem(ONBOARDING_KEY) as string)).toMatchObject({ status: 'completed' });
    expect(tab).toBe('settings');
    expect(sessionStorage.getItem('salvek.settingsTab')).toBe('0');
    await advance(0);
    expect(clicked).toHaveBeenCalled();
  });

  it('a skip from the fourth step asks first, then returns to where the tour started', async () => {
    await openTour('activity', '4');
    await click(buttonByText(tourTexts.primary.intro));
    for (let i = 0; i < 3; i += 1) await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    expect(title()).toBe(tourTexts.steps[3].title);
    expect(card()?.querySelector('.tour-hint')?.textContent).toBe(tourTexts.steps[3].hint);
    await key('Escape');
    expect(title()).toBe(tourTexts.skip.title);
    expect(card()?.classList.contains('tour-skip-confirm')).toBe(true);
    await key('Escape');
    expect(title()).toBe(tourTexts.steps[3].title);
    await click(card()?.querySelector<HTMLElement>('.tour-skip'));
    expect(card()?.querySelectorAll('.tour-skip-checklist details')).toHaveLength(3);
    expect(card()?.querySelector('.tour-startup')).not.toBeNull();
    await click(buttonByText(tourTexts.skip.confirm));
    expect(card()).toBeNull();
    expect(JSON.parse(localStorage.getItem(ONBOARDING_KEY) as string)).toMatchObject({ status: 'skipped' });
    expect(tab).toBe('activity');
    expect(sessionStorage.getItem('salvek.settingsTab')).toBe('4');
  });

  it('a failed write of the outcome shows the notice and closes anyway', async () => {
    await openTour();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation((k: string) => {
      if (k === ONBOARDING_KEY) throw new Error('quota');
    });
    await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    await click(card()?.querySelector<HTMLElement>('.tour-skip'));
    await click(buttonByText(tourTexts.skip.confirm));
    expect(card()).toBeNull();
    expect(document.querySelector('.tour-notice')?.textContent).toBe(tourTexts.saveFailed);
    await advance(6000);
    expect(document.querySelector('.tour-notice')).toBeNull();
  });

  it('Tab wraps among the buttons and open titles of the card', async () => {
    await openTour();
    await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    await click(card()?.querySelector<HTMLElement>('.tour-skip'));
    const summaries = card()?.querySelectorAll('summary') ?? [];
    const buttons = [...(card()?.querySelectorAll('button') ?? [])];
    const last = buttons[buttons.length - 1];
    // From the card itself Shift+Tab goes to the last control, and Tab from there to the close button.
    await key('Tab', true);
    expect(document.activeElement).toBe(last);
    await key('Tab');
    expect(document.activeElement).toBe(card()?.querySelector('.tour-close'));
    expect(summaries).toHaveLength(3);
  });

  it('while suspended it keeps its step out of sight and goes on after', async () => {
    await openTour();
    await click(card()?.querySelector<HTMLElement>('.tour-primary'));
    await act(async () => render(true));
    expect(card()).toBeNull();
    await act(async () => render(false));
    expect(title()).toBe(tourTexts.steps[0].title);
  });
});

describe('texts', () => {
  it('state the settings model’s defaults', () => {
    expect(defaultConfig.city).toBe('الإسماعيلية');
    expect(defaultConfig.strictFinalDailyLimit).toBe(4);
    expect(tourTexts.steps[0].text).toContain('الافتراضي الإسماعيلية؛');
    expect(tourTexts.steps[3].text).toContain('الافتراضي دقيقتان للمرة، وأربع مرات في اليوم؛');
    expect(tourTexts.skip.items[1].text).toBe(
      'الافتراضي دقيقتان للمرة وأربع مرات يوميًا. راجع المدة وعدد الفرص بما يناسب احتياجك.',
    );
  });
});
