// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { mergePlaceResults, resultText } from './search';

let page: SettingsHarness;
let requests: Array<{ url: URL; signal: AbortSignal; settle: (response: Response | Error) => void }>;

beforeEach(() => {
  vi.useFakeTimers();
  requests = [];
  vi.stubGlobal(
    'fetch',
    (input: string, init: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        const signal = init.signal as AbortSignal;
        signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        requests.push({
          url: new URL(input),
          signal,
          settle: (r) => (r instanceof Error ? reject(r) : resolve(r)),
        });
      }),
  );
  page = mountSettings();
  page.$('#location-method-1').click();
});

afterEach(() => {
  page.dispose();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const place = (name: string, extra: Record<string, unknown> = {}) => ({
  name,
  country: 'Deutschland',
  country_code: 'DE',
  admin1: 'Bayern',
  latitude: 48.14,
  longitude: 11.58,
  timezone: 'Europe/Berlin',
  ...extra,
});
const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200 });
const options = () => [...page.root.querySelectorAll('#citySearchResults [role="option"]')].map((o) => o.textContent);
const status = () => page.$('.city-search-status').textContent;
const query = () => page.$<HTMLInputElement>('#citySearchQuery');
const settled = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
  await vi.advanceTimersByTimeAsync(0);
};

function typeQuery(text: string) {
  query().focus();
  page.type('#citySearchQuery', text);
}

function key(name: string) {
  const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true });
  query().dispatchEvent(event);
  return event;
}

describe('the city search', () => {
  it('waits 450 ms after the last keystroke, shows ready cities at once, then the service results', async () => {
    typeQuery('بر');
    await vi.advanceTimersByTimeAsync(300);
    typeQuery('برلين');
    await vi.advanceTimersByTimeAsync(449);
    expect(requests).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests).toHaveLength(1);
    expect(requests[0].url.searchParams.get('name')).toBe('برلين');
    expect(options()).toEqual(['برلين — ألمانيا']);
    expect(status()).toBe('نتائج جاهزة؛ جارٍ البحث عن المزيد…');
    expect(page.$<HTMLButtonElement>('#citySearchSubmit').disabled).toBe(true);
    requests[0].settle(
      json({ results: [place('München'), place('برلين', { country_code: 'de', admin1: '', country: 'ألمانيا' })] }),
    );
    await settled();
    expect(options()).toEqual(['برلين — ألمانيا', 'München — Bayern — Deutschland']);
    expect(status()).toBe('اختار مدينتك من النتائج.');
    expect(query().getAttribute('aria-expanded')).toBe('true');
    expect(page.$<HTMLButtonElement>('#citySearchSubmit').disabled).toBe(false);
  });

  it('a new keystroke aborts the running request and its late answer never shows', async () => {
    typeQuery('Munich');
    await vi.advanceTimersByTimeAsync(450);
    const first = requests[0];
    typeQuery('Munic');
    expect(first.signal.aborted).toBe(true);
    first.settle(json({ results: [place('Stale')] }));
    await settled();
    expect(options()).toEqual([]);
    expect(status()).toBe('');
  });

  it('a one-letter query starts nothing, and the button says why', async () => {
    typeQuery('ب');
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toHaveLength(0);
    page.$('#citySearchSubmit').click();
    await settled();
    expect(status()).toBe('اكتب حرفين على الأقل من اسم المدينة أو المحافظة.');
  });

  it('asks the service once for a query it has answered already', async () => {
    typeQuery('München');
    key('Enter');
    requests[0].settle(json({ results: [place('München')] }));
    await settled();
    typeQuery('münchen');
    key('Enter');
    await settled();
    expect(requests).toHaveLength(1);
    expect(options()).toEqual(['München — Bayern — Deutschland']);
  });

  it.each<[string, string, (r: (typeof requests)[number]) => void, string, string[]]>([
    [
      'refused',
      'القاهرة',
      (r) => r.settle(new TypeError('Failed to fetch')),
      'النتائج الجاهزة متاحة؛ تعذر جلب نتائج الإنترنت.',
      ['القاهرة — مصر'],
    ],
    [
      'refused',
      'Springfield',
      (r) => r.settle(new TypeError('Failed to fetch')),
      'تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.',
      [],
    ],
    [
      'down',
      'Springfield',
      (r) => r.settle(new Response('', { status: 500 })),
      'تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.',
      [],
    ],
    [
      'malformed',
      'Springfield',
      (r) => r.settle(json({ results: 'lots' })),
      'تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.',
      [],
    ],
    ['empty', 'Springfield', (r) => r.settle(json({})), 'لم نجد نتائج. جرّب اسم المدينة أو المحافظة بطريقة أخرى.', []],
  ])('falls back when the service is %s (%s)', async (_, text, act, message, shown) => {
    const before = structuredClone(page.props.draft);
    typeQuery(text);
    key('Enter');
    act(requests[0]);
    await settled();
    expect(status()).toBe(message);
    expect(options()).toEqual(shown);
    expect(page.props.draft).toEqual(before);
  });

  it.each([
    ['القاهرة', 'النتائج الجاهزة متاحة؛ الجهاز غير متصل بالإنترنت، فلم نجلب نتائج الإنترنت.'],
    ['Springfield', 'الجهاز غير متصل بالإنترنت، فتعذر البحث. اختر من المدن الجاهزة، أو اتصل بالشبكة وحاول مجددًا.'],
  ])(
    'names the missing network when the machine has none (%s); a later answer clears the failure look',
    async (text, message) => {
      const online = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
      try {
        typeQuery(text);
        key('Enter');
        requests[0].settle(new TypeError('Failed to fetch'));
        await settled();
        expect(status()).toBe(message);
        expect(page.$('.city-search-status').getAttribute('data-failed')).toBe('true');
        online.mockReturnValue(true);
        key('Enter');
        requests[1].settle(json({ results: [place('München')] }));
        await settled();
        expect(status()).toBe('اختار مدينتك من النتائج.');
        expect(page.$('.city-search-status').hasAttribute('data-failed')).toBe(false);
      } finally {
        online.mockRestore();
      }
    },
  );

  it('gives up after 12 s', async () => {
    typeQuery('Springfield');
    key('Enter');
    await vi.advanceTimersByTimeAsync(12_000);
    await settled();
    expect(requests[0].signal.aborted).toBe(true);
    expect(status()).toBe('تعذر البحث أو انتهت المهلة. جرّب المدن الجاهزة أو حاول مجددًا.');
  });

  it('chooses a result with the keys: the place and its country method go into the draft', async () => {
    typeQuery('İstanbul');
    key('Enter');
    requests[0].settle(
      json({
        results: [
          place('Ankara', {
            country_code: 'TR',
            country: 'Türkiye',
            admin1: 'Ankara',
            timezone: 'Europe/Istanbul',
            latitude: 39.9,
            longitude: 32.8,
          }),
        ],
      }),
    );
    await settled();
    key('ArrowUp');
    const active = page.$('#citySearchResults [aria-selected="true"]');
    expect(query().getAttribute('aria-activedescendant')).toBe(active.id);
    key('Enter');
    expect(page.props.draft).toMatchObject({
      city: 'Ankara',
      latitude: 39.9,
      longitude: 32.8,
      timeZone: 'Europe/Istanbul',
      method: 'diyanet',
    });
    expect(query().value).toBe('Ankara — Türkiye');
    expect(options()).toEqual([]);
    expect(status()).toBe('تم اختيار Ankara؛ راجع المواقيت واحفظ.');
  });

  it('a result can be chosen with the mouse: focus moving into the list keeps the search', async () => {
    typeQuery('Springfield');
    key('Enter');
    requests[0].settle(
      json({
        results: [
          place('Springfield', { country_code: 'US', country: 'USA', admin1: 'Illinois', timezone: 'America/Chicago' }),
        ],
      }),
    );
    await settled();
    const option = page.$<HTMLButtonElement>('#citySearchResults [role="option"]');
    option.focus();
    expect(options()).toHaveLength(1);
    option.click();
    expect(page.props.draft).toMatchObject({ city: 'Springfield', method: 'isna', timeZone: 'America/Chicago' });
  });

  it('focus leaving the section, Escape or input elsewhere in the place block ends the search', async () => {
    typeQuery('Springfield');
    key('Enter');
    expect(options()).toEqual([]);
    expect(requests[0].signal.aborted).toBe(false);
    page.$('#location-method-0').focus();
    expect(requests[0].signal.aborted).toBe(true);

    typeQuery('القاهرة');
    key('Enter');
    expect(options()).toHaveLength(1);
    const escape = key('Escape');
    expect(escape.defaultPrevented).toBe(true);
    expect(options()).toEqual([]);

    typeQuery('القاهرة');
    key('Enter');
    page.type('#coordinatePaste', 'x');
    expect(requests.at(-1)?.signal.aborted).toBe(true);
  });
});

describe('merging results', () => {
  const local = {
    name: 'القاهرة',
    country: 'مصر',
    countryCode: 'EG',
    region: 'القاهرة',
    latitude: 30,
    longitude: 31,
    timeZone: 'Africa/Cairo',
  };
  it('drops an online duplicate of a ready city, governorate prefix and spelling folded', () => {
    const online = [
      { ...local, region: 'محافظة القاهرة', latitude: 30.06 },
      { ...local, name: 'القاهره', region: 'القاهرة' },
      { ...local, countryCode: 'US', country: 'USA', region: 'Georgia' },
    ];
    expect(mergePlaceResults([local], online).map(resultText)).toEqual(['القاهرة — مصر', 'القاهرة — Georgia — USA']);
  });
});
