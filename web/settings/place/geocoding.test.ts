import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

import { GEOCODING_ORIGIN, MAX_RESPONSE_BYTES, readGeocodingResults, searchPlacesOnline } from './geocoding';

const cairo = {
  name: 'القاهرة',
  country: 'مصر',
  country_code: 'eg',
  admin1: 'محافظة القاهرة',
  latitude: 30.06,
  longitude: 31.25,
  timezone: 'Africa/Cairo',
  feature_code: 'PPLC',
};

describe('readGeocodingResults', () => {
  it('maps a place and keeps its text as text', () => {
    const markup = { ...cairo, name: '<img src=x onerror=alert(1)>', admin1: 7, country_code: 'EGY' };
    expect(readGeocodingResults({ results: [cairo, markup] })).toEqual([
      {
        name: 'القاهرة',
        country: 'مصر',
        countryCode: 'EG',
        region: 'محافظة القاهرة',
        latitude: 30.06,
        longitude: 31.25,
        timeZone: 'Africa/Cairo',
      },
      {
        name: '<img src=x onerror=alert(1)>',
        country: 'مصر',
        countryCode: '',
        region: '',
        latitude: 30.06,
        longitude: 31.25,
        timeZone: 'Africa/Cairo',
      },
    ]);
  });

  it.each<[string, unknown]>([
    ['an administrative area', { ...cairo, feature_code: 'ADM1' }],
    ['a blank name', { ...cairo, name: '  ' }],
    ['a name that is not text', { ...cairo, name: 5 }],
    ['no country', { ...cairo, country: undefined }],
    ['latitude 89.5', { ...cairo, latitude: 89.5 }],
    ['a latitude given as text', { ...cairo, latitude: '30.06' }],
    ['longitude beyond 180', { ...cairo, longitude: -180.5 }],
    ['an unknown zone', { ...cairo, timezone: 'Africa/Atlantis' }],
    ['no zone', { ...cairo, timezone: undefined }],
    ['a list instead of an item', [cairo]],
    ['null', null],
  ])('skips an item with %s', (_, item) => {
    expect(readGeocodingResults({ results: [item] })).toEqual([]);
  });

  it('keeps an item without a feature code, or with one that is not text', () => {
    const { feature_code: _drop, ...bare } = cairo;
    expect(readGeocodingResults({ results: [bare, { ...cairo, feature_code: 3 }] })).toHaveLength(2);
  });

  it('reads no more than the first fifty items', () => {
    const many = Array.from({ length: 10_000 }, (_, i) => ({ ...cairo, latitude: (i % 80) + 0.5 }));
    expect(readGeocodingResults({ results: many })).toHaveLength(50);
  });

  it('answers an empty list without results and fails on a malformed answer', () => {
    expect(readGeocodingResults({ generationtime_ms: 1 })).toEqual([]);
    for (const bad of [null, [], 'text', 3]) expect(() => readGeocodingResults(bad)).toThrow('invalid response');
    expect(() => readGeocodingResults({ results: { 0: cairo } })).toThrow('invalid results');
  });
});

function answer(body: BodyInit | null, status = 200): Response {
  return new Response(body, { status, headers: { 'content-type': 'application/json' } });
}

describe('searchPlacesOnline', () => {
  it('sends the trimmed name to the fixed service, without credentials or referrer', async () => {
    const calls: Array<[string, RequestInit | undefined]> = [];
    const signal = new AbortController().signal;
    const found = await searchPlacesOnline('  الإسماعيلية & x=1 ', signal, async (input, init) => {
      calls.push([String(input), init]);
      return answer(JSON.stringify({ results: [cairo] }));
    });
    expect(found).toHaveLength(1);
    const [url, init] = calls[0];
    const parsed = new URL(url);
    expect(parsed.origin).toBe(GEOCODING_ORIGIN);
    expect(parsed.pathname).toBe('/v1/search');
    expect([...parsed.searchParams]).toEqual([
      ['name', 'الإسماعيلية & x=1'],
      ['count', '10'],
      ['language', 'ar'],
      ['format', 'json'],
    ]);
    expect(init).toMatchObject({ method: 'GET', credentials: 'omit', referrerPolicy: 'no-referrer', signal });
  });

  it.each(['a', ' b ', 'x'.repeat(101)])('sends nothing for the query %j', async (query) => {
    let sent = 0;
    await expect(
      searchPlacesOnline(query, undefined, async () => {
        sent += 1;
        return answer('{}');
      }),
    ).rejects.toThrow('query length');
    expect(sent).toBe(0);
  });

  it.each<[string, Response, string]>([
    ['a failing status', answer('{"results":[]}', 503), 'service unavailable'],
    ['a body that is not JSON', answer('<html>'), 'invalid response'],
    [
      'an answer that is too large',
      answer(`{"results":[${'1,'.repeat(MAX_RESPONSE_BYTES / 2)}1]}`),
      'invalid response',
    ],
    ['results of the wrong type', answer('{"results":"many"}'), 'invalid results'],
  ])('fails on %s', async (_, response, message) => {
    await expect(searchPlacesOnline('Cairo', undefined, async () => response)).rejects.toThrow(message);
  });

  it('fails when the connection is refused', async () => {
    await expect(
      searchPlacesOnline('Cairo', undefined, async () => {
        throw new TypeError('Failed to fetch');
      }),
    ).rejects.toThrow('Failed to fetch');
  });
});

describe('the service origin', () => {
  it('is the one origin the content security policy admits for connections', () => {
    const header = readFileSync(new URL('../../../config/content_security_policy.h', import.meta.url), 'utf8');
    expect(header.match(/kGeocodingOrigin = "([^"]+)"/)?.[1]).toBe(GEOCODING_ORIGIN);
  });
});
