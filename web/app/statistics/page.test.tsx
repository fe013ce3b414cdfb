// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { defaultConfig, prayerIds } from '../../prayer/config/model';
import type { PrayerRecord, PrayerRecordMap } from '../../prayer/records';
import type { PageHostProps } from '../frame/props';
import { buildStatisticsPage, statisticsPageTemplate } from './page';
import { TrackingStartDialog, trackingStartOptions } from './TrackingStartDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const config = { ...structuredClone(defaultConfig), timeZone: 'Africa/Cairo' };
const NOW = Date.UTC(2026, 11, 16, 21, 30); // Wednesday 23:30 in Cairo
const noop = () => {};

function day(date: string, places: PrayerRecord['place'][]): PrayerRecordMap {
  return Object.fromEntries(
    places.map((place, i) => {
      const key = `${date}:${prayerIds[i]}`;
      return [key, { key, dateKey: date, prayer: prayerIds[i], place, recordedAt: NOW - 86_400_000 }];
    }),
  );
}

function props(fields: Partial<PageHostProps>): PageHostProps {
  return {
    config,
    now: NOW,
    records: {},
    missedPrayers: {},
    logs: [],
    trackingStart: '2026-12-10',
    routeAssumptions: { distanceMeters: null },
    returned: noop,
    editTrackingStart: noop,
    changeRouteAssumptions: noop,
    exportRecords: noop,
    ...fields,
  } as unknown as PageHostProps;
}

describe('the statistics page', () => {
  let container: HTMLDivElement;
  beforeEach(() => {
    container = document.createElement('div');
    container.innerHTML = statisticsPageTemplate;
    document.body.append(container);
  });
  afterEach(() => container.remove());

  const stars = () =>
    [...container.querySelectorAll<HTMLElement>('.history-award')].map((s) => [
      s.dataset.awardDate,
      s.classList.contains('gold') ? 'gold' : 'silver',
      s.classList.contains('history-celebrate'),
    ]);

  it('pops the star of a day whose award changed on the open page, never on the first draw', () => {
    let current = props({ records: { ...day('2026-12-13', ['mosque', 'mosque', 'mosque', 'mosque', 'home']) } });
    const refresh = buildStatisticsPage(container, () => current);
    refresh();
    expect(stars()).toEqual([['2026-12-13', 'silver', false]]);

    current = props({ records: { ...day('2026-12-13', ['mosque', 'mosque', 'mosque', 'mosque', 'mosque']) } });
    refresh();
    expect(stars()).toEqual([['2026-12-13', 'gold', true]]);
    // The pop is spent: the next redraw (a minute later) shows the star still.
    current = { ...current, now: NOW + 60_000 };
    refresh();
    expect(stars()).toEqual([['2026-12-13', 'gold', false]]);
  });

  it("lists the week's answers, newest first, or says there are none", () => {
    const logs = [
      { id: 'a', at: Date.UTC(2026, 11, 14, 10, 5), prayer: 'dhuhr', action: 'going' },
      { id: 'b', at: Date.UTC(2026, 11, 13, 4, 0), prayer: 'fajr', action: 'excuse' },
      { id: 'c', at: Date.UTC(2026, 11, 1, 4, 0), prayer: 'fajr', action: 'snoozed' },
    ] as PageHostProps['logs'];
    let current = props({ logs });
    const refresh = buildStatisticsPage(container, () => current);
    refresh();
    const lines = [...container.querySelectorAll('.history-notifications p')].map((p) => p.textContent);
    expect(lines).toEqual([
      'الظهر • اختار القيام • ١٤‏/١٢‏/٢٠٢٦ • \u206812:05 مساءً\u2069',
      'الفجر • عذر أو تغيير الخطة • ١٣‏/١٢‏/٢٠٢٦ • \u20686:00 صباحًا\u2069',
    ]);
    current = props({ logs: [] });
    refresh();
    expect(container.querySelector('.history-notifications p')?.textContent).toBe(
      'لا توجد تفاعلات مسجّلة في الفترة المعروضة.',
    );
  });
});

describe('the tracking-start dialog', () => {
  it.each([
    ['2026-12-16', ['البداية الحالية', 'أمس']],
    ['2026-12-15', ['البداية الحالية', 'اليوم']],
    ['2026-11-01', ['البداية الحالية', 'اليوم', 'أمس']],
  ])('with the start %s offers %j', (current, names) => {
    expect(trackingStartOptions(current, '2026-12-16').map(([, label]) => label.split(' · ')[0])).toEqual(names);
  });

  let root: Root;
  let host: HTMLDivElement;
  beforeEach(() => {
    host = document.createElement('div');
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  it('saves the chosen date and closes on Escape', () => {
    const saved: string[] = [];
    let closed = 0;
    act(() =>
      root.render(
        <TrackingStartDialog
          current="2026-11-01"
          today="2026-12-16"
          save={(k) => saved.push(k)}
          close={() => (closed += 1)}
        />,
      ),
    );
    const select = host.querySelector('select')!;
    expect(select.value).toBe('2026-11-01');
    act(() => {
      select.value = '2026-12-15';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    act(() => host.querySelector<HTMLButtonElement>('.prayer-entry-primary')!.click());
    expect(saved).toEqual(['2026-12-15']);
    act(() => {
      host
        .querySelector('[role="dialog"]')!
        .dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(closed).toBe(1);
  });
});
