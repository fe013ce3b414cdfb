import { describe, expect, it } from 'vitest';

import { builtInCities, normalizeSearchText, searchBuiltInCities } from './cities';

const cities = (query: string) => searchBuiltInCities(query).map((m) => m.city.city);

describe('the ready cities', () => {
  it('holds forty places, Egypt first, each with the method of its country', () => {
    expect(builtInCities).toHaveLength(40);
    expect(builtInCities.filter((c) => c.group === 'مصر')).toHaveLength(29);
    expect(builtInCities.findIndex((c) => c.group !== 'مصر')).toBe(29);
    const methods = new Map(builtInCities.map((c) => [c.countryCode, c.method]));
    expect(Object.fromEntries(methods)).toEqual({
      EG: 'egyptian',
      AE: 'mwl',
      SA: 'ummalqura',
      DE: 'mwl',
      GB: 'mwl',
      TR: 'diyanet',
      CN: 'mwl',
    });
    expect(builtInCities[4].label).toBe('شبرا الخيمة — القليوبية');
    expect(builtInCities[36]).toMatchObject({ city: 'لندن', longitude: -0.12574, timeZone: 'Europe/London' });
  });
});

describe('normalizeSearchText', () => {
  it.each([
    ['الإسكندرية', 'الاسكندريه'],
    ['أَسْوَانُ', 'اسوان'],
    ['آمنة', 'امنه'],
    ['ٱلمدينة', 'المدينه'],
    ['مرسى', 'مرسي'],
    ['القـــاهرة', 'القاهره'],
    ['  Cairo   City ', 'cairo city'],
    ['ﻻ', 'لا'],
  ])('%s becomes %s', (text, folded) => {
    expect(normalizeSearchText(text)).toBe(folded);
  });
});

describe('searchBuiltInCities', () => {
  it.each([
    ['الاسكندريه', ['الإسكندرية']],
    ['مكه', ['مكة المكرمة']],
    ['القاهرة مصر', ['القاهرة']],
    ['الغربية', ['المحلة الكبرى', 'طنطا']],
    ['السعودية جدة', ['جدة']],
    ['باريس', []],
  ])('%s finds %j', (query, found) => {
    expect(cities(query)).toEqual(found);
  });

  it('matches every entry for an empty query, in list order with its index', () => {
    const all = searchBuiltInCities('  ');
    expect(all).toHaveLength(40);
    expect(all.map((m) => m.index)).toEqual([...Array(40).keys()]);
  });
});
