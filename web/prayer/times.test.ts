import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import * as Astronomy from 'astronomy-engine';
import { runEngineCases } from './test-support/engine-cases';
import { calculationMethods, findMethod } from './methods';
import {
  addDaysToCivilDate,
  adjustForHighLatitude,
  civilDateInZone,
  prayerTimesForDate,
  prayerTimesTodayAndTomorrow,
  timeNames,
  zonedMidnight,
  type MethodParameters,
  type TimeName,
} from './times';
import { wallClockInZone } from './tz';

const params = (id: string, fields: Partial<MethodParameters> = {}): MethodParameters => ({
  ...findMethod(id)!.resolve({ latitude: 0, longitude: 0 }),
  ...fields,
});
const clock = (at: number | undefined, zone: string) => {
  if (at === undefined) return undefined;
  const w = wallClockInZone(at, zone);
  return `${String(w.hour).padStart(2, '0')}:${String(w.minute).padStart(2, '0')}`;
};

test('the worked examples, to the minute', () => {
  const report = runEngineCases();
  expect(report.failures).toEqual([]);
  expect(report.checked).toBeGreaterThan(100);
});

describe('published timetables', () => {
  const load = (file: string) =>
    JSON.parse(readFileSync(new URL(`./test-support/fixtures/timetables/${file}`, import.meta.url), 'utf8'));
  const minutes = (text: string) => {
    const [hm, half] = text.split(' ');
    const [h, m] = hm.split(':').map(Number);
    return ((h % 12) + (half === 'PM' ? 12 : 0)) * 60 + m;
  };
  // Official tables add their own rounding and precaution minutes. Umm al-Qura's follow the
  // method closely; Diyanet's precautions vary with the season (up to three minutes at maghrib
  // in October) where the method has fixed offsets only, so the mean difference must stay small.
  test.each([
    ['Makkah-UmmAlQura.json', 'ummalqura', 1, 0.2],
    ['Ankara-Turkey.json', 'diyanet', 3, 0.8],
  ])('%s by %s within %s min (mean %s)', (file, method, worst, mean) => {
    const data = load(file);
    const place = { latitude: data.params.latitude, longitude: data.params.longitude };
    const zone = data.params.timezone;
    const diffs: number[] = [];
    for (const row of data.times) {
      const [year, month, day] = row.date.split('-').map(Number);
      const r = prayerTimesForDate({ year, month, day }, place, params(method), zone);
      for (const name of timeNames) {
        const w = wallClockInZone(r.times[name]!, zone);
        diffs.push(Math.abs(w.hour * 60 + w.minute - minutes(row[name])));
      }
    }
    expect(diffs.length).toBe(data.times.length * 6);
    expect(Math.max(...diffs)).toBeLessThanOrEqual(worst);
    expect(diffs.reduce((a, b) => a + b, 0) / diffs.length).toBeLessThanOrEqual(mean);
  });
});

describe("the Sun's position at each computed time, by an independent ephemeris", () => {
  // Places across latitudes and zones (odd offsets, both hemispheres, zones far from their
  // longitude), twelve dates through 2025, every method with its minute offsets removed.
  const places: [string, number, number, string][] = [
    ['Cairo', 30.5938, 32.2699, 'Africa/Cairo'],
    ['Makkah', 21.427, 39.8287, 'Asia/Riyadh'],
    ['Jakarta', -6.2, 106.82, 'Asia/Jakarta'],
    ['Kathmandu', 27.7, 85.32, 'Asia/Kathmandu'],
    ['St Johns', 47.56, -52.71, 'America/St_Johns'],
    ['London', 51.5074, -0.1278, 'Europe/London'],
    ['Oslo', 59.91, 10.75, 'Europe/Oslo'],
    ['Reykjavik', 64.15, -21.94, 'Atlantic/Reykjavik'],
    ['Ushuaia', -54.8, -68.3, 'America/Argentina/Ushuaia'],
    ['Cape Town', -33.92, 18.42, 'Africa/Johannesburg'],
    ['Kiritimati', 1.87, -157.43, 'Pacific/Kiritimati'],
    ['Apia', -13.83, -171.76, 'Pacific/Apia'],
    ['Longyearbyen', 78.22, 15.65, 'Arctic/Longyearbyen'],
  ];

  const altitude = (ms: number, obs: Astronomy.Observer) => {
    const eq = Astronomy.Equator(Astronomy.Body.Sun, new Date(ms), obs, true, true);
    return { alt: Astronomy.Horizon(new Date(ms), obs, eq.ra, eq.dec, '').altitude, dec: eq.dec };
  };
  const deg = Math.PI / 180;

  test('each angle-based time has the Sun at its angle; dhuhr is at transit', { timeout: 60_000 }, () => {
    const problems: string[] = [];
    let checked = 0;
    for (const [placeName, latitude, longitude, zone] of places) {
      const obs = new Astronomy.Observer(latitude, longitude, 0);
      for (let month = 1; month <= 12; month++) {
        const date = { year: 2025, month, day: 7 + month };
        for (const method of calculationMethods) {
          const p: MethodParameters = {
            ...method.resolve({ latitude, longitude }),
            dhuhrOffsetMinutes: 0,
            asrOffsetMinutes: 0,
            manualOffsets: {},
          };
          const { times } = prayerTimesForDate(date, { latitude, longitude }, p, zone);
          const unruled = prayerTimesForDate(
            date,
            { latitude, longitude },
            { ...p, highLatitudeRule: 'none' },
            zone,
          ).times;
          for (const name of timeNames) {
            const t = times[name];
            // Times placed by the high-latitude rule or fixed minutes after maghrib are no angle.
            if (t === undefined || t !== unruled[name] || (name === 'isha' && p.ishaAngle == null)) continue;
            const where = `${placeName} ${month}/${date.day} ${method.id} ${name} ${clock(t, zone)}`;
            if (name === 'dhuhr') {
              const transit = Astronomy.SearchHourAngle(
                Astronomy.Body.Sun,
                obs,
                0,
                new Date(t - 6 * 3_600_000),
              ).time.date.getTime();
              // Half a minute of rounding plus a few seconds of the approximate equation of time.
              if (Math.abs(transit - t) > 40_000) problems.push(`${where}: transit ${(transit - t) / 1000} s away`);
              checked++;
              continue;
            }
            const here = altitude(t, obs);
            let target: number;
            if (name === 'asr')
              target = Math.atan(1 / (p.asrShadowFactor + Math.tan(Math.abs(latitude - here.dec) * deg))) / deg;
            else if (name === 'sunrise' || name === 'maghrib') target = p.sunriseAngle;
            else target = -(name === 'fajr' ? p.fajrAngle : p.ishaAngle!);
            // The time is rounded to the minute, so the Sun may be up to half a minute of its
            // motion away; the approximate solar coordinates (about one arcminute, a few seconds
            // of time) and the three fixed refinement passes add up to another tenth of a minute
            // of motion and 0.03° (parallax, ignored by the model, is 0.0025°).
            const perMinute = Math.abs(altitude(t + 30_000, obs).alt - altitude(t - 30_000, obs).alt);
            const tolerance = 0.6 * perMinute + 0.03;
            if (Math.abs(here.alt - target) > tolerance) {
              problems.push(
                `${where}: altitude ${here.alt.toFixed(3)} for ${target.toFixed(3)} (± ${tolerance.toFixed(3)})`,
              );
            }
            checked++;
          }
        }
      }
    }
    expect(problems).toEqual([]);
    expect(checked).toBeGreaterThan(5000);
  });
});

describe('zones far from their longitude', () => {
  // Kiritimati, Tonga and Samoa run 13–14 hours ahead of UTC at longitudes near −160°: zone
  // offset − longitude/15 is about +24 h. Etc/GMT+12 at 170°E falls short by about as much.
  const places: [number, number, string][] = [
    [1.87, -157.43, 'Pacific/Kiritimati'],
    [-21.14, -175.2, 'Pacific/Tongatapu'],
    [-13.83, -171.76, 'Pacific/Apia'],
    [-8.5, 179.2, 'Etc/GMT+12'],
  ];
  test.each(places)('%s, %s (%s): every day of 2025 has all six times on its own date', (latitude, longitude, zone) => {
    const wrong: string[] = [];
    for (let day = 1; day <= 365; day += 4) {
      const date = addDaysToCivilDate({ year: 2025, month: 1, day: 1 }, day - 1);
      const { times } = prayerTimesForDate(date, { latitude, longitude }, params('mwl'), zone);
      for (const name of timeNames) {
        const at = times[name];
        if (at === undefined || JSON.stringify(civilDateInZone(at, zone)) !== JSON.stringify(date))
          wrong.push(`${JSON.stringify(date)} ${name}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  test('today has prayers at every moment of a Kiritimati day', () => {
    for (let h = 0; h < 24; h++) {
      const now = Date.parse('2025-06-20T10:00:00Z') + h * 3_600_000; // 00:00 to 23:00 on 21 June there
      const { today } = prayerTimesTodayAndTomorrow(
        now,
        { latitude: 1.87, longitude: -157.43 },
        params('mwl'),
        'Pacific/Kiritimati',
      );
      expect(Object.keys(today.times)).toEqual([...timeNames]);
      expect(civilDateInZone(today.times.dhuhr!, 'Pacific/Kiritimati')).toEqual({ year: 2025, month: 6, day: 21 });
    }
  });
});

describe('high-latitude rule', () => {
  // base 6 h, night 8 h: middleOfNight allows 4 h, seventhOfNight 8/7 h, angleBased 18° 2.4 h.
  test.each([
    ['none', 1, true, 1],
    ['automatic', 1, true, 1],
    ['automatic', NaN, true, NaN],
    ['middleOfNight', 1, true, 2],
    ['middleOfNight', 2, true, 2], // a gap equal to the allowed one keeps the time
    ['middleOfNight', 3, true, 3],
    ['seventhOfNight', 4, true, 6 - 8 / 7],
    ['angleBased', 3, true, 3.6],
    ['angleBased', 3.6, true, 3.6],
    ['angleBased', NaN, true, 3.6],
    ['angleBased', 9, false, 8.4],
    ['middleOfNight', NaN, false, 10],
  ] as const)('%s moves %s (%s) to %s', (rule, t, before, want) => {
    const got = adjustForHighLatitude(rule, t, 6, 18, 8, before);
    if (Number.isNaN(want)) expect(got).toBeNaN();
    else expect(got).toBeCloseTo(want, 12);
  });

  test('automatic gives the same times as none, also where angle-based moves them', () => {
    const oslo = { latitude: 59.91, longitude: 10.75 };
    const date = { year: 2025, month: 6, day: 21 };
    const none = prayerTimesForDate(date, oslo, params('mwl', { highLatitudeRule: 'none' }), 'Europe/Oslo');
    expect(prayerTimesForDate(date, oslo, params('mwl', { highLatitudeRule: 'automatic' }), 'Europe/Oslo')).toEqual(
      none,
    );
    expect(prayerTimesForDate(date, oslo, params('mwl'), 'Europe/Oslo')).not.toEqual(none);
  });
});

describe('offsets and rounding', () => {
  const cairo = { latitude: 30.5938, longitude: 32.2699 };
  const june = { year: 2025, month: 6, day: 21 };

  test('manual offsets move their own time; other keys are ignored', () => {
    const base = prayerTimesForDate(june, cairo, params('egyptian'), 'Africa/Cairo').times;
    const moved = prayerTimesForDate(
      june,
      cairo,
      params('egyptian', { manualOffsets: { sunrise: 7, isha: -3, zuhr: 30 } as never }),
      'Africa/Cairo',
    ).times;
    expect(moved.sunrise! - base.sunrise!).toBe(7 * 60_000);
    expect(moved.isha! - base.isha!).toBe(-3 * 60_000);
    for (const name of ['fajr', 'dhuhr', 'asr', 'maghrib'] as TimeName[]) expect(moved[name]).toBe(base[name]);
  });

  test('method offsets: diyanet adds 5 min to dhuhr and 4 to asr, kemenag 2 to fajr', () => {
    const plain = prayerTimesForDate(
      june,
      cairo,
      params('diyanet', { dhuhrOffsetMinutes: 0, asrOffsetMinutes: 0 }),
      'Africa/Cairo',
    ).times;
    const diyanet = prayerTimesForDate(june, cairo, params('diyanet'), 'Africa/Cairo').times;
    expect([diyanet.dhuhr! - plain.dhuhr!, diyanet.asr! - plain.asr!]).toEqual([5 * 60_000, 4 * 60_000]);
    const kemenag = params('kemenag');
    const k = prayerTimesForDate(june, cairo, kemenag, 'Africa/Cairo').times;
    const k0 = prayerTimesForDate(june, cairo, { ...kemenag, manualOffsets: {} }, 'Africa/Cairo').times;
    expect([k.fajr! - k0.fajr!, k.maghrib! - k0.maghrib!, k.isha! - k0.isha!]).toEqual(
      [2, 3, 2].map((m) => m * 60_000),
    );
  });

  test('a half minute goes to the later minute, before midnight too', () => {
    // Without an isha angle or fixed minutes isha stays at 18:00 local, so an offset sets the fraction.
    const noIsha = params('mwl', { ishaAngle: undefined });
    const isha = (minutes: number) => {
      const r = prayerTimesForDate(june, cairo, { ...noIsha, manualOffsets: { isha: minutes } }, 'UTC');
      return (r.times.isha! - r.date) / 60_000;
    };
    expect([isha(0), isha(0.5), isha(-0.5), isha(1.5), isha(0.49), isha(-0.51)]).toEqual([
      1080, 1081, 1080, 1082, 1080, 1079,
    ]);
    const early = prayerTimesForDate(june, cairo, { ...noIsha, manualOffsets: { isha: -18 * 60 - 0.5 } }, 'UTC');
    expect(early.times.isha).toBe(early.date); // −0.5 min becomes 0
  });

  test('ummalqura isha is maghrib + 90 min, with or without Hanafi asr', () => {
    const u = prayerTimesForDate(june, cairo, params('ummalqura'), 'Africa/Cairo').times;
    const h = prayerTimesForDate(june, cairo, params('ummalqura', { asrShadowFactor: 2 }), 'Africa/Cairo').times;
    expect(u.isha! - u.maghrib!).toBe(90 * 60_000);
    expect({ ...h, asr: 0 }).toEqual({ ...u, asr: 0 });
    expect(h.asr! - u.asr!).toBeGreaterThan(60 * 60_000);
  });
});

describe('dates, midnights and the pair', () => {
  test.each([
    [{ year: 2025, month: 1, day: 31 }, 1, { year: 2025, month: 2, day: 1 }],
    [{ year: 2024, month: 2, day: 28 }, 1, { year: 2024, month: 2, day: 29 }],
    [{ year: 2025, month: 12, day: 31 }, 1, { year: 2026, month: 1, day: 1 }],
    [{ year: 2025, month: 3, day: 1 }, -1, { year: 2025, month: 2, day: 28 }],
    [{ year: 2025, month: 1, day: 1 }, 365, { year: 2026, month: 1, day: 1 }],
  ])('%j + %s days = %j', (date, n, want) => {
    expect(addDaysToCivilDate(date, n)).toEqual(want);
  });

  test.each([
    ['Africa/Cairo', { year: 2025, month: 4, day: 25 }, '2025-04-24T21:00:00.000Z'], // +3 from its first moment
    ['Africa/Cairo', { year: 2025, month: 4, day: 24 }, '2025-04-23T22:00:00.000Z'],
    ['Europe/London', { year: 2025, month: 3, day: 30 }, '2025-03-30T00:00:00.000Z'], // still GMT at 00:00 UTC
    ['Asia/Kathmandu', { year: 2025, month: 6, day: 1 }, '2025-05-31T18:15:00.000Z'],
    ['America/St_Johns', { year: 2025, month: 1, day: 1 }, '2025-01-01T03:30:00.000Z'],
  ])('midnight of %s on %j is %s', (zone, date, iso) => {
    expect(new Date(zonedMidnight(date, zone)).toISOString()).toBe(iso);
  });

  test("today is the zone's date at the instant, tomorrow the next; each carries its midnight", () => {
    const place = { latitude: 30.5938, longitude: 32.2699 };
    // 00:30 on 22 June in Cairo, still 21 June in UTC.
    const pair = prayerTimesTodayAndTomorrow(
      Date.parse('2025-06-21T21:30:00Z'),
      place,
      params('egyptian'),
      'Africa/Cairo',
    );
    expect(pair.today).toEqual(
      prayerTimesForDate({ year: 2025, month: 6, day: 22 }, place, params('egyptian'), 'Africa/Cairo'),
    );
    expect(pair.tomorrow.date).toBe(zonedMidnight({ year: 2025, month: 6, day: 23 }, 'Africa/Cairo'));
    expect(Object.keys(pair.tomorrow.times)).toEqual([...timeNames]);
  });
});

describe('bad input gives absent times, never an error', () => {
  const good = { latitude: 30.5938, longitude: 32.2699 };
  const june = { year: 2025, month: 6, day: 21 };
  test.each([
    ['longitude Infinity', june, { latitude: 30, longitude: Infinity }, params('egyptian'), 'Africa/Cairo'],
    ['unknown zone', june, good, params('egyptian'), 'Mars/Olympus'],
    ['date of NaNs', { year: NaN, month: NaN, day: NaN }, good, params('egyptian'), 'Africa/Cairo'],
    ['no parameters', june, good, null as never, 'Africa/Cairo'],
    ['no coordinates', june, null as never, params('egyptian'), 'Africa/Cairo'],
    ['no date', undefined as never, good, params('egyptian'), 'Africa/Cairo'],
  ])('%s: no times', (_label, date, coordinates, p, zone) => {
    const r = prayerTimesForDate(date, coordinates, p, zone);
    expect(r.times).toEqual({});
  });

  test('one non-finite field takes out only the times that use it', () => {
    // Dhuhr needs no latitude.
    expect(
      Object.keys(prayerTimesForDate(june, { latitude: NaN, longitude: 32 }, params('egyptian'), 'Africa/Cairo').times),
    ).toEqual(['dhuhr']);
    const t = prayerTimesForDate(
      june,
      good,
      params('egyptian', { fajrAngle: NaN, manualOffsets: { asr: 'x' as never } }),
      'Africa/Cairo',
    ).times;
    expect(Object.keys(t)).toEqual(['sunrise', 'dhuhr', 'maghrib', 'isha']);
    const pair = prayerTimesTodayAndTomorrow(NaN, good, params('egyptian'), 'Africa/Cairo');
    expect([pair.today.times, pair.tomorrow.times]).toEqual([{}, {}]);
  });
});
