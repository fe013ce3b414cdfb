import { describe, expect, it } from 'vitest';

import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { rangeMessage, validateSettingsDraft } from './validate';

function draftWith(change: (draft: AppConfig) => void): AppConfig {
  const draft = copyOfDefaultConfig();
  change(draft);
  return draft;
}

describe('validateSettingsDraft', () => {
  it('passes the defaults', () => {
    expect(validateSettingsDraft(copyOfDefaultConfig())).toEqual({});
  });

  it.each<[string, (draft: AppConfig) => void, Record<string, string>]>([
    ['a blank city', (d) => (d.city = '  '), { city: 'اكتب اسم المكان.' }],
    ['an emptied latitude', (d) => (d.latitude = Number.NaN), { latitude: 'أدخل قيمة من -89 إلى 89.' }],
    ['a longitude out of range', (d) => (d.longitude = 180.5), { longitude: 'أدخل قيمة من -180 إلى 180.' }],
    ['an unknown zone', (d) => (d.timeZone = 'Mars/Base'), { timeZone: 'اختر منطقة زمنية صحيحة، مثل Africa/Cairo.' }],
    ['a lead above 120', (d) => (d.lead = 121), { lead: 'أدخل قيمة من 0 إلى 120.' }],
    ['a snooze of 0 (no control, still checked)', (d) => (d.snooze = 0), { snooze: 'أدخل قيمة من 1 إلى 10.' }],
    [
      'a simple journey figure',
      (d) => (d.simpleJourney = { prepare: 5, travel: -1 }),
      {
        'simpleJourney:travel': 'أدخل قيمة من 0 إلى 120.',
      },
    ],
    [
      'a mosque name and iqamah figure',
      (d) => {
        d.mosques[0].name = '';
        d.mosques[0].iqamah.isha = 91;
      },
      { 'main:name': 'اكتب اسم المسجد.', 'main:iqamah:isha': 'أدخل قيمة من 0 إلى 90.' },
    ],
    [
      'a journey of 241 minutes',
      (d) => (d.mosques[0].journeyMinutes = 241),
      {
        'main:journeyMinutes': 'أدخل قيمة من 0 إلى 240.',
      },
    ],
  ])('marks %s under its key', (_, change, expected) => {
    expect(validateSettingsDraft(draftWith(change))).toEqual(expected);
  });

  it('keeps fractions and the bounds themselves', () => {
    expect(validateSettingsDraft(draftWith((d) => ((d.latitude = -89), (d.lead = 7.5))))).toEqual({});
  });

  it('asks to review the form when every field passes but the settings as a whole do not', () => {
    const draft = draftWith((d) => (d.mosqueByPrayer.fajr = 'nowhere'));
    expect(validateSettingsDraft(draft)).toEqual({ form: 'راجع بيانات المساجد وطريقة الحساب.' });
  });

  it('writes negative bounds with a minus sign', () => {
    expect(rangeMessage(-30, 30)).toBe('أدخل قيمة من -30 إلى 30.');
  });
});
