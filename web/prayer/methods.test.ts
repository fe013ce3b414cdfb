import { describe, expect, test } from 'vitest';
import { arabicMethodNames } from './notices';
import {
  calculationMethods,
  defaultMethodParameters,
  findMethod,
  hanafiVariant,
  manualMethod,
  methodForCountry,
  resolveMethod,
} from './methods';

const here = { latitude: 30, longitude: 31 };

test('the nine methods in order, with their parameter records', () => {
  const base = {
    sunriseAngle: -0.833,
    asrShadowFactor: 1,
    dhuhrOffsetMinutes: 0,
    asrOffsetMinutes: 0,
    manualOffsets: {},
    highLatitudeRule: 'angleBased',
  };
  const want = {
    diyanet: {
      ...base,
      fajrAngle: 18,
      ishaAngle: 17,
      sunriseAngle: -1.9,
      dhuhrOffsetMinutes: 5,
      asrOffsetMinutes: 4,
      highLatitudeRule: 'none',
    },
    mwl: { ...base, fajrAngle: 18, ishaAngle: 17 },
    isna: { ...base, fajrAngle: 15, ishaAngle: 15 },
    ummalqura: { ...base, fajrAngle: 18.5, ishaFixedMinutes: 90, highLatitudeRule: 'none' },
    egyptian: { ...base, fajrAngle: 19.5, ishaAngle: 17.5 },
    karachi: { ...base, fajrAngle: 18, ishaAngle: 18 },
    jakim: {
      ...base,
      fajrAngle: 17.5,
      ishaAngle: 18,
      dhuhrOffsetMinutes: 3,
      asrOffsetMinutes: 2,
      manualOffsets: { maghrib: 2, isha: 2 },
    },
    kemenag: {
      ...base,
      fajrAngle: 20,
      ishaAngle: 18,
      dhuhrOffsetMinutes: 3,
      asrOffsetMinutes: 2,
      manualOffsets: { fajr: 2, maghrib: 3, isha: 2 },
    },
    moonsighting: { ...base, fajrAngle: 18, ishaAngle: 18 },
  };
  expect(calculationMethods.map((m) => m.id)).toEqual(Object.keys(want));
  for (const m of calculationMethods) {
    const p = m.resolve(here);
    // toStrictEqual: an absent field must be absent, not present as undefined.
    expect(p, m.id).toStrictEqual(want[m.id as keyof typeof want]);
    expect(Object.keys(arabicMethodNames)).toContain(m.id);
  }
});

test('names and summaries', () => {
  expect(calculationMethods.map((m) => [m.displayName, m.summary])).toEqual([
    ['Diyanet Isleri (Turkiye)', 'Fajr 18 deg, Isha 17 deg, horizon -1.9 deg, +5 min Dhuhr, +4 min Asr.'],
    ['Muslim World League', 'Fajr 18 deg, Isha 17 deg. Global default.'],
    ['Islamic Society of North America', 'Fajr 15 deg, Isha 15 deg. North America.'],
    ['Umm al-Qura (Makkah)', 'Fajr 18.5 deg, Isha = Maghrib + 90 min.'],
    ['Egyptian General Authority of Survey', 'Fajr 19.5 deg, Isha 17.5 deg.'],
    ['University of Islamic Sciences, Karachi', 'Fajr 18 deg, Isha 18 deg.'],
    ['JAKIM (Malaysia)', 'Fajr 17.5 deg, Isha 18 deg, JAKIM ihtiyati. Matches e-Solat.'],
    ['Kemenag (Indonesia)', 'Fajr 20 deg, Isha 18 deg, Kemenag ihtiyati.'],
    ['Moonsighting Committee Worldwide', 'Fajr 18 deg, Isha 18 deg (seasonal approximation).'],
  ]);
  expect(arabicMethodNames.ummalqura).toBe('أم القرى \u2014 مكة المكرمة');
  expect(Object.values(arabicMethodNames).filter((n) => n.includes(' \u2014 '))).toHaveLength(5);
});

describe('lookup', () => {
  test('Hanafi variants change only the shadow factor', () => {
    for (const id of ['egyptian', 'ummalqura']) {
      const v = resolveMethod(id, true)!;
      const plain = findMethod(id)!;
      expect(v.id).toBe(`${id}.hanafi`);
      expect(v.displayName).toBe(`${plain.displayName} (Hanafi)`);
      expect(v.summary).toBe(`${plain.summary} Hanafi Asr (shadow x2).`);
      expect(v.resolve(here)).toStrictEqual({ ...plain.resolve(here), asrShadowFactor: 2 });
    }
    expect(resolveMethod('mwl', false)).toBe(findMethod('mwl'));
  });

  test.each([['Egyptian'], ['mwl.hanafi'], ['manual'], [''], ['toString']])('%j resolves to none', (id) => {
    expect(resolveMethod(id, false)).toBeUndefined();
    expect(resolveMethod(id, true)).toBeUndefined();
  });

  test('the manual method hands back its record, also as a Hanafi variant', () => {
    const record = defaultMethodParameters({ fajrAngle: 12 });
    expect(resolveMethod('manual', false, record)!.resolve(here)).toBe(record);
    expect(resolveMethod('manual', true, record)!.resolve(here)).toStrictEqual({ ...record, asrShadowFactor: 2 });
    expect(hanafiVariant(manualMethod(record)).id).toBe('manual.hanafi');
  });

  test('every resolve builds a new record', () => {
    for (const m of [findMethod('jakim')!, hanafiVariant(findMethod('kemenag')!)]) {
      const a = m.resolve(here);
      a.manualOffsets.isha = 30;
      a.fajrAngle = 1;
      expect(m.resolve(here).manualOffsets.isha).toBe(2);
      expect(m.resolve(here).fajrAngle).not.toBe(1);
    }
  });

  test('defaults, and a field given as absent stays absent', () => {
    expect(defaultMethodParameters()).toStrictEqual({
      fajrAngle: 18,
      sunriseAngle: -0.833,
      asrShadowFactor: 1,
      dhuhrOffsetMinutes: 0,
      asrOffsetMinutes: 0,
      manualOffsets: {},
      highLatitudeRule: 'none',
    });
  });

  test.each([
    'fajrAngle',
    'ishaAngle',
    'ishaFixedMinutes',
    'sunriseAngle',
    'asrShadowFactor',
    'dhuhrOffsetMinutes',
    'asrOffsetMinutes',
    'manualOffsets',
    'highLatitudeRule',
  ] as const)('%s given as absent stays absent', (field) => {
    expect(field in defaultMethodParameters({ [field]: undefined })).toBe(false);
  });
});

test.each([
  ['TR', 'diyanet'],
  ['eg', 'egyptian'],
  ['Sa', 'ummalqura'],
  ['IN', 'karachi'],
  ['ID', 'kemenag'],
  ['MY', 'jakim'],
  ['CA', 'isna'],
  ['NO', 'mwl'],
  ['DE', 'mwl'],
  ['CN', 'mwl'],
  ['', 'mwl'],
  [undefined, 'mwl'],
  ['constructor', 'mwl'],
])('country %j → %s', (code, id) => {
  expect(methodForCountry(code)).toBe(id);
});
