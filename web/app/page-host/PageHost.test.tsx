// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../frame/test-support/bridge.fake';
import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { buildDayPlans } from '../../prayer/plans';
import { formatTimeOfDay } from '../../prayer/texts';
import { formatCountdown, shownPlan, upcomingPlan } from '../root/derive';
import { wireActions } from './appBar';
import PageHost from './PageHost';
import type { PageHostProps, Tab } from '../frame/props';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const NOW = Date.UTC(2026, 0, 15, 8, 0, 0);
const config = copyOfDefaultConfig();
const plans = buildDayPlans(NOW, config);
const upcoming = upcomingPlan(plans, NOW);

function props(fields: Partial<PageHostProps> = {}): PageHostProps {
  const noop = () => {};
  return {
    tab: 'day',
    config,
    draft: config,
    setDraft: noop,
    now: NOW,
    today: plans.filter((p) => p.dateKey === '2026-01-15'),
    plans,
    upcoming,
    shown: shownPlan(plans, null, upcoming),
    state: {},
    verse: ['نص', 'سورة طه · ١٤', '', 'verse', '0'],
    time: (t) => formatTimeOfDay(t, config),
    duration: formatCountdown,
    muted: false,
    message: '',
    storageError: false,
    records: {},
    missedPrayers: {},
    logs: [],
    trackingStart: '2026-01-15',
    routeAssumptions: { distanceMeters: null },
    celebrationManaged: true,
    navigate: noop,
    select: noop,
    toggleMute: noop,
    sound: noop,
    startDemo: noop,
    returned: noop,
    save: noop,
    saveLocation: async () => {},
    markMissed: noop,
    editTrackingStart: noop,
    changeTrackingStart: noop,
    changeRouteAssumptions: noop,
    backup: noop,
    restore: noop,
    exportRecords: noop,
    ...fields,
  };
}

let root: Root;
let container: HTMLDivElement;
const render = (p: PageHostProps) => act(() => root.render(<PageHost {...p} />));
const q = <T extends Element = HTMLElement>(s: string) => container.querySelector<T>(s);

beforeEach(() => {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  removeFakeBridge();
});

describe('the page host', () => {
  it('a tab change rebuilds the day page: the journey is compact again and the bar is new', async () => {
    // The same plan and time format throughout, as the root hands them.
    const day = props();
    await render(day);
    q<HTMLButtonElement>('#journeyToggle')?.click();
    expect(q('#journeyToggle')?.getAttribute('aria-expanded')).toBe('true');
    const segment = q('#timelineTrack [data-plan]');
    await render({ ...day, tab: 'activity' as Tab });
    expect(q('#journeyToggle')).toBeNull();
    expect(q('#headerHijri')?.textContent).not.toBe('');
    await render({ ...day });
    expect(q('#journeyToggle')?.getAttribute('aria-expanded')).toBe('false');
    expect(q('#journeyDetails')?.hidden).toBe(true);
    expect(q('#timelineTrack [data-plan]')).not.toBe(segment);
    // The new section is written although the shown plan is the same.
    expect(q('#journeyTitle')?.textContent).not.toBe('');
    expect(q('#journeyCompact strong')?.textContent).toMatch(/\d:\d\d/);
  });

  it('a refresh keeps the bar unless the journeys or the time format change', async () => {
    await render(props());
    const segment = q('#timelineTrack [data-plan]');
    await render(props({ now: NOW + 1000 }));
    expect(q('#timelineTrack [data-plan]')).toBe(segment);
    const ruler = () => [...container.querySelectorAll('#timelineRuler > span')].map((s) => s.textContent);
    expect(ruler()[1]).toBe('\u20683:00 صباحًا\u2069');
    const h24: AppConfig = { ...config, timeFormat: '24h' };
    await render(props({ config: h24, time: (t) => formatTimeOfDay(t, h24) }));
    expect(q('#timelineTrack [data-plan]')).not.toBe(segment);
    expect(ruler()).toEqual(['00:00', '03:00', '06:00', '09:00', '12:00', '15:00', '18:00', '21:00', '24:00']);
    expect(q('#journeyCompact strong')?.textContent).toMatch(/^\d\d:\d\d$/);
  });

  it('the handlers read the props of the latest render', async () => {
    const first = vi.fn();
    const latest = vi.fn();
    await render(props({ select: first }));
    await render(props({ select: latest }));
    q<HTMLButtonElement>('#timelineTrack [data-plan]')?.click();
    expect(first).not.toHaveBeenCalled();
    expect(latest).toHaveBeenCalledWith(plans[0].key);
  });

  it('the notifications button opens the settings on the notifications tab', async () => {
    const navigate = vi.fn();
    sessionStorage.setItem('salvek.settingsTab', '4');
    await render(props({ navigate }));
    q<HTMLButtonElement>('#adjustNotifications')?.click();
    expect(sessionStorage.getItem('salvek.settingsTab')).toBe('2');
    expect(navigate).toHaveBeenCalledWith('settings');
    sessionStorage.clear();
  });

  it('the feedback link asks the host once while an open is pending and reports a failure', async () => {
    const bridge = installFakeBridge('main');
    let fail: (e: Error) => void = () => {};
    bridge.invoke = vi.fn(() => new Promise<string>((_, reject) => (fail = reject)));
    await render(props());
    const link = q<HTMLAnchorElement>('#homeFooterLinks a');
    link?.click();
    // The opener module loads on first use.
    await act(() => vi.waitFor(() => expect(bridge.invoke).toHaveBeenCalledTimes(1)));
    link?.click();
    await act(() => new Promise((r) => setTimeout(r, 50)));
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
    fail(new Error('refused'));
    await act(() =>
      vi.waitFor(() =>
        expect(q('#homeFooterLinks [role="status"]')?.textContent).toBe('تعذر فتح الفورم؛ حاول مرة ثانية.'),
      ),
    );
  });
});

describe('data-onclick actions', () => {
  it.each([
    ["adjustOffset('fajr', 1)", 29, 30],
    ["adjustOffset('fajr', 1)", 30, 30],
    ["adjustOffset('isha', -1)", -30, -30],
    ["adjustOffset('asr', -5)", 2, -3],
  ])('%s from %d gives %d', (action, from, to) => {
    const prayer = /'(\w+)'/.exec(action)![1] as 'fajr';
    let draft: AppConfig = { ...config, offsets: { ...config.offsets, [prayer]: from } };
    const el = document.createElement('div');
    el.innerHTML = `<button data-onclick="${action}">±</button>`;
    wireActions(el, () => props({ draft, setDraft: (d) => (draft = d) }));
    el.querySelector('button')!.click();
    expect(draft.offsets[prayer]).toBe(to);
  });
});
