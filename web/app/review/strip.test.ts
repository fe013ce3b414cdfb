// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { plansForDateKey } from '../../prayer/plans';
import type { PrayerRecord, PrayerRecordMap } from '../../prayer/records';
import type { PageHostProps } from '../frame/props';
import { DEFERRED_REVIEWS_KEY, mountPrayerReview, readDeferredReviews, writeDeferredReviews } from './strip';

const config = copyOfDefaultConfig();
const DAY = '2026-01-15';
const today = plansForDateKey(DAY, config);
const plan = (prayer: string) => today.find((p) => p.prayer === prayer)!;
const afterAsr = plan('asr').adhanAt + 60_000;

let container: HTMLElement;
let current: Partial<PageHostProps>;
const returned = vi.fn();
const getProps = () =>
  ({
    today,
    now: afterAsr,
    config,
    state: {},
    records: {},
    missedPrayers: {},
    returned,
    ...current,
  }) as PageHostProps;

function mount(statistics = false) {
  const refresh = mountPrayerReview(container, getProps, statistics);
  refresh();
  return refresh;
}
const record = (prayer: string, over: Partial<PrayerRecord> = {}): PrayerRecordMap => {
  const key = `${DAY}:${prayer}`;
  return {
    [key]: { key, dateKey: DAY, prayer: prayer as PrayerRecord['prayer'], place: 'mosque', recordedAt: 0, ...over },
  };
};
const q = (selector: string) => container.querySelector<HTMLElement>(selector);
const rows = () => [...container.querySelectorAll<HTMLElement>('.prayer-review-row')].map((r) => r.dataset.prayerKey);
const button = (root: Element | null, text: string) =>
  [...(root?.querySelectorAll('button') ?? [])].find((b) => b.textContent === text) as HTMLButtonElement;

beforeEach(() => {
  localStorage.clear();
  returned.mockReset();
  current = {};
  container = document.createElement('div');
  container.innerHTML = '<main><section data-purpose="top-bento-cards"></section><section id="after"></section></main>';
  document.body.append(container);
});
afterEach(() => container.remove());

describe('the return prompt and the review strip on the day page', () => {
  it('asks for the latest prayer, folds the earlier unrecorded ones, and places both', () => {
    current = { records: record('fajr') };
    mount();
    const prompt = q('#prayerReturnPrompt')!;
    expect(prompt.hidden).toBe(false);
    expect(prompt.dataset.prayerKey).toBe(plan('asr').key);
    expect(prompt.textContent).toContain('صلاة العصر · بعد ما تخلص');
    expect(q('main')!.firstElementChild).toBe(prompt);
    expect(q('[data-purpose="top-bento-cards"]')!.nextElementSibling).toBe(q('#prayerReview'));
    expect(q('#prayerReview')!.hidden).toBe(false);
    expect(q('#unregisteredFold summary')!.textContent).toBe('صلوات غير مسجلة · ١');
    expect(rows()).toEqual([plan('dhuhr').key]);
    button(prompt, 'صليت').click();
    button(q('#prayerReview'), 'صليتها').click();
    expect(returned.mock.calls).toEqual([[plan('asr').key], [plan('dhuhr').key]]);
  });

  it('words the prompt for a prayer the user chose to go to', () => {
    current = { state: { [plan('asr').key]: { kind: 'going' } } };
    mount();
    expect(q('#prayerReturnPrompt p')!.textContent).toBe(
      'اخترت القيام لصلاة العصر · بعد ما تخلص، أكّد إنك صليت لتتسجّل.',
    );
  });

  it('has no prompt once the latest prayer is recorded, and no strip with nothing to list', () => {
    current = { records: { ...record('fajr'), ...record('dhuhr'), ...record('asr') } };
    mount();
    expect(q('#prayerReturnPrompt')!.hidden).toBe(true);
    expect(q('#prayerReview')!.hidden).toBe(true);
  });

  it('puts a prompt off: stored, the fold closes and counts it, and it never comes back', () => {
    current = { records: record('fajr') };
    const refresh = mount();
    (q('#unregisteredFold') as HTMLDetailsElement).open = true;
    button(q('#prayerReturnPrompt'), 'لسه ما صليتش').click();
    expect(JSON.parse(localStorage.getItem(DEFERRED_REVIEWS_KEY)!)).toEqual([plan('asr').key]);
    expect(q('#prayerReturnPrompt')!.hidden).toBe(true);
    expect((q('#unregisteredFold') as HTMLDetailsElement).open).toBe(false);
    expect(q('#unregisteredFold summary')!.textContent).toBe('صلوات غير مسجلة · ٢');
    expect(rows()).toEqual([plan('dhuhr').key, plan('asr').key]);

    container.querySelector('#prayerReview')!.remove();
    container.querySelector('#prayerReturnPrompt')!.remove();
    mount();
    refresh();
    expect(q('#prayerReturnPrompt')!.hidden).toBe(true);
  });

  it('keeps the prompt with its message when the choice cannot be stored', () => {
    mount();
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    button(q('#prayerReturnPrompt'), 'لسه ما صليتش').click();
    setItem.mockRestore();
    expect(q('#prayerReturnPrompt')!.hidden).toBe(false);
    expect(q('#prayerReturnPrompt p')!.textContent).toBe(
      'تعذّر حفظ اختيار العرض؛ الصلاة ما زالت غير مسجلة. حاول مجددًا.',
    );
  });

  it('leaves its drawing alone while nothing it shows changed, so an open fold stays open', () => {
    current = { records: record('fajr') };
    const refresh = mount();
    const fold = q('#unregisteredFold') as HTMLDetailsElement;
    fold.open = true;
    current = { ...current, now: afterAsr + 1000 };
    refresh();
    expect(q('#unregisteredFold')).toBe(fold);
    expect(fold.open).toBe(true);
    current = { ...current, records: { ...record('fajr'), ...record('dhuhr') } };
    refresh();
    expect(q('#unregisteredFold')).toBeNull();
    expect(q('#prayerReview')!.hidden).toBe(true);
  });

  it("lists today's prayers to make up under their own fold, only today's", () => {
    const missedPrayers = { [`${DAY}:fajr`]: { at: 1 }, [`${DAY}:dhuhr`]: { at: 1 }, '2026-01-14:asr': { at: 1 } };
    current = { records: { ...record('fajr'), ...record('dhuhr'), ...record('asr') }, missedPrayers };
    mount();
    expect(q('#prayerReview')!.hidden).toBe(true);
  });

  it("counts the day's unrecorded and to-make-up prayers together, the latter with their dates", () => {
    const missedPrayers = { [`${DAY}:fajr`]: { at: 1 }, [`${DAY}:dhuhr`]: { at: 1 }, '2026-01-14:asr': { at: 1 } };
    current = { records: record('asr'), missedPrayers, now: plan('maghrib').adhanAt };
    mount();
    expect(q('#prayerReturnPrompt')!.dataset.prayerKey).toBe(plan('maghrib').key);
    expect(q('#unregisteredFold > summary')!.textContent).toBe('صلوات غير مسجلة · ٢');
    const missed = q('#unregisteredFold details')!;
    expect(missed.querySelector('summary')!.textContent).toBe('صلوات لم أُصلِّها · ٢');
    const labels = [...missed.querySelectorAll('.prayer-review-row span')].map((s) => s.textContent);
    expect(labels).toEqual(['الظهر · ١٥ يناير', 'الفجر · ١٥ يناير']);
  });
});

describe('the review strip on the statistics page', () => {
  it('lists every prayer to make up, counts one without a plan but gives it no row, and counts made-up records', () => {
    // In Tromsø at midsummer the engine gives no fajr, maghrib or isha: a missed isha there has no plan.
    const north = { ...config, latitude: 69.65, longitude: 18.96, timeZone: 'Europe/Oslo' };
    current = {
      config: north,
      records: record('fajr', { timing: 'makeup' }),
      missedPrayers: { '2026-06-21:isha': { at: 1 }, '2026-06-21:asr': { at: 1 }, '2026-06-20:dhuhr': { at: 1 } },
    };
    mount(true);
    expect(q('#prayerReturnPrompt')).toBeNull();
    expect(q('main')!.lastElementChild).toBe(q('#prayerReview'));
    expect(q('#prayerReview summary')!.textContent).toBe('صلوات لم أُصلِّها · ٣');
    expect(rows()).toEqual(['2026-06-20:dhuhr', '2026-06-21:asr']);
    expect(q('#prayerReview > p')!.textContent).toContain('صلوات مسجّلة قضاء: ١ ·');
  });
});

describe('the stored list of put-off prompts', () => {
  it.each([
    [
      'a list with other members',
      JSON.stringify([`${DAY}:asr`, 5, {}, '2026-1-15:asr', `${DAY}:noon`]),
      [`${DAY}:asr`],
    ],
    ['an object', JSON.stringify({ a: `${DAY}:asr` }), []],
    ['unreadable text', '[', []],
    ['nothing', null, []],
  ])('reads %s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(DEFERRED_REVIEWS_KEY, stored);
    expect([...readDeferredReviews()]).toEqual(expected);
  });

  it('keeps the 400 greatest keys in text order', () => {
    const keys = new Set<string>();
    for (let i = 0; i < 401; i += 1) {
      const date = new Date(Date.UTC(2024, 0, 1) + i * 86_400_000).toISOString().slice(0, 10);
      keys.add(`${date}:fajr`);
    }
    expect(writeDeferredReviews(keys)).toBe(true);
    const stored = JSON.parse(localStorage.getItem(DEFERRED_REVIEWS_KEY)!) as string[];
    expect(stored).toHaveLength(400);
    expect(stored[0]).toBe('2024-01-02:fajr');
    expect(stored).toEqual([...stored].sort());
  });
});
