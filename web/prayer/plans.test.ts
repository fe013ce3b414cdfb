import { beforeEach, describe, expect, it } from 'vitest';
import { type AppConfig, copyOfDefaultConfig, type Mosque, prayerIds } from './config/model';
import { validateConfig } from './config/validate';
import { addDaysToDateKey, dateKeyInZone } from './dates';
import {
  buildDayPlans,
  buildJourney,
  clearPlanCache,
  mosqueForPrayer,
  plansForDateKey,
  splitJourneyMinutes,
  usesCustomMosques,
  type DayPlan,
  type JourneyInput,
} from './plans';
import { zoneOffsetMs } from './tz';

const MIN = 60_000;

/** The instant of a wall-clock reading in a zone (no reading near a clock change is used here). */
function local(zone: string, y: number, mo: number, d: number, h: number, mi: number): number {
  const guess = Date.UTC(y, mo - 1, d, h, mi);
  return guess - zoneOffsetMs(guess - zoneOffsetMs(guess, zone), zone);
}

function config(overrides: Partial<AppConfig> = {}): AppConfig {
  const mosqueByPrayer =
    overrides.mosques && !overrides.mosqueByPrayer
      ? Object.fromEntries(prayerIds.map((id) => [id, overrides.mosques![0].id]))
      : undefined;
  const value = validateConfig({
    ...copyOfDefaultConfig(),
    ...(mosqueByPrayer ? { mosqueByPrayer } : {}),
    ...overrides,
  });
  if (!value) throw new Error('fixture configuration refused');
  return value;
}

function mosque(id: string, overrides: Partial<Mosque> = {}): Mosque {
  return {
    id,
    name: `مسجد ${id}`,
    travel: 10,
    prepare: 5,
    returnMinutes: 7,
    congregation: 12,
    iqamah: { fajr: 20, dhuhr: 15, asr: 15, maghrib: 5, isha: 10 },
    ...overrides,
  };
}

beforeEach(() => clearPlanCache());

describe('buildJourney', () => {
  const input: JourneyInput = {
    adhan: Date.UTC(2025, 2, 14, 12, 0),
    preparationMinutes: 5,
    travelMinutes: 10,
    arriveEarlyMinutes: 3,
    windDownMinutes: 15,
    iqamahOffsetMinutes: 20,
    congregationMinutes: 15,
    returnMinutes: 8,
  };

  it('places the nine instants from the adhan', () => {
    const j = buildJourney(input);
    const off = (minutes: number) => input.adhan + minutes * MIN;
    expect(j).toEqual({
      windDownAt: off(-33),
      stopWorkAt: off(-18),
      leaveHomeAt: off(-13),
      arriveAt: off(-3),
      adhanAt: off(0),
      estimatedIqamahAt: off(20),
      latestStopWorkAt: off(5),
      latestLeaveHomeAt: off(10),
      availableAgainAt: off(43),
    });
  });

  it('allows fractional minutes and truncates to whole milliseconds', () => {
    const j = buildJourney({ ...input, windDownMinutes: 0.5, travelMinutes: 0.00001 });
    expect(j.stopWorkAt - j.windDownAt).toBe(30_000);
    // a travel of 0.6 ms: offsets are truncated toward the adhan on both sides of it
    expect(j.leaveHomeAt).toBe(input.adhan - 3 * MIN);
    expect(j.latestLeaveHomeAt).toBe(input.adhan + 20 * MIN - 1);
  });

  it('reports the first bad duration in field order, before a bad adhan', () => {
    expect(() => buildJourney({ ...input, travelMinutes: -1, adhan: NaN })).toThrow('Invalid duration: travelMinutes');
    expect(() => buildJourney({ ...input, congregationMinutes: Infinity, preparationMinutes: NaN })).toThrow(
      'Invalid duration: preparationMinutes',
    );
    const { returnMinutes: _dropped, ...missing } = input;
    expect(() => buildJourney(missing as JourneyInput)).toThrow('Invalid duration: returnMinutes');
    expect(() => buildJourney({ ...input, windDownMinutes: '5' as never })).toThrow(
      'Invalid duration: windDownMinutes',
    );
  });

  it.each([NaN, Infinity, '2025-03-14' as never, undefined as never, 9e15])('refuses the adhan %s', (adhan) => {
    expect(() => buildJourney({ ...input, adhan })).toThrow(/^Invalid adhan time$/);
  });
});

describe('splitJourneyMinutes', () => {
  it.each([
    [30, 2, 3, 12, 18],
    [5, 1, 1, 3, 2],
    [200, 10, 0, 120, 80],
    [200, 0, 10, 80, 120],
    [1, 0, 0, 1, 0],
    [5, 0, 0, 2, 3],
    [0, 4, 6, 0, 0],
    [240, 1, 1, 120, 120],
  ])('J %i with prepare %i and travel %i gives %i and %i', (J, prepare, travel, p, t) => {
    expect(splitJourneyMinutes({ prepare, travel, journeyMinutes: J })).toEqual({ prepare: p, travel: t });
  });

  it('keeps the stored figures without a combined one', () => {
    expect(splitJourneyMinutes({ prepare: 7, travel: 9 })).toEqual({ prepare: 7, travel: 9 });
  });
});

describe('mosqueForPrayer', () => {
  it('uses the first mosque as the default mosque when custom mosques are off', () => {
    const c = config({ mosques: [mosque('a', { returnMinutes: 30 })], simpleJourney: { prepare: 4, travel: 6 } });
    expect(mosqueForPrayer(c, 'asr')).toEqual({
      ...mosque('a'),
      name: 'المسجد الافتراضي',
      prepare: 4,
      travel: 6,
      returnMinutes: 6,
    });
  });

  it('falls back to the first mosque for an unknown mosqueByPrayer id and splits a combined journey', () => {
    // validation never lets an unknown id through; the lookup falls back all the same
    const c = {
      ...config({
        useCustomMosques: true,
        mosques: [mosque('a', { journeyMinutes: 30, prepare: 2, travel: 3 }), mosque('b')],
      }),
      mosqueByPrayer: { fajr: 'b', dhuhr: 'nowhere', asr: 'a', maghrib: 'a', isha: 'a' },
    };
    const dhuhr = mosqueForPrayer(c, 'dhuhr');
    expect(dhuhr).toMatchObject({ id: 'a', name: 'مسجد a', prepare: 12, travel: 18 });
    expect('journeyMinutes' in dhuhr).toBe(false);
    expect(mosqueForPrayer(c, 'fajr').id).toBe('b');
  });

  it.each<[boolean | undefined, number, boolean]>([
    [undefined, 1, false],
    [undefined, 2, true],
    [false, 2, false],
    [true, 1, true],
  ])('useCustomMosques %s with %i mosques counts as %s', (flag, count, expected) => {
    const mosques = Array.from({ length: count }, (_, i) => mosque(`m${i}`));
    expect(usesCustomMosques({ useCustomMosques: flag, mosques })).toBe(expected);
  });
});

describe('buildDayPlans', () => {
  const cairo = config();
  const noon = local('Africa/Cairo', 2025, 6, 21, 12, 0);

  it('plans the default place on 21 June 2025 in list order with keys and ends', () => {
    const plans = buildDayPlans(noon, cairo);
    expect(plans.map((p) => p.key)).toEqual([
      ...prayerIds.map((id) => `2025-06-21:${id}`),
      ...prayerIds.map((id) => `2025-06-22:${id}`),
    ]);
    const clock = (t: number) => new Date(t + zoneOffsetMs(t, 'Africa/Cairo')).toISOString().slice(11, 16);
    expect(plans.slice(0, 5).map((p) => clock(p.adhanAt))).toEqual(['04:02', '12:53', '16:30', '19:57', '21:31']);
    const [fajr, dhuhr, asr, maghrib, isha] = plans;
    expect(clock(fajr.endsAt!)).toBe('05:49');
    expect(dhuhr.endsAt).toBe(asr.adhanAt);
    expect(asr.endsAt).toBe(maghrib.adhanAt);
    expect(maghrib.endsAt).toBe(isha.adhanAt);
    expect(isha.endsAt).toBe(plans[5].adhanAt);
    expect(plans[9].endsAt).toBeUndefined();
  });

  it('builds the default journey: custom mosques off, early ignored, lead from the configuration', () => {
    const plans = buildDayPlans(noon, config({ early: 10, lead: 15 }));
    const asr = plans[2];
    expect(asr.arriveAt).toBe(asr.adhanAt);
    expect(asr.leaveHomeAt).toBe(asr.adhanAt - 3 * MIN);
    expect(asr.stopWorkAt).toBe(asr.adhanAt - 5 * MIN);
    expect(asr.windDownAt).toBe(asr.adhanAt - 20 * MIN);
    expect(asr.estimatedIqamahAt).toBe(asr.adhanAt + 15 * MIN);
    expect(asr.availableAgainAt).toBe(asr.adhanAt + 33 * MIN);
    expect(asr.mosque.name).toBe('المسجد الافتراضي');
  });

  it('lays the configured offsets over the method and falls back to plain egyptian', () => {
    const base = buildDayPlans(noon, cairo);
    const shifted = buildDayPlans(noon, config({ offsets: { fajr: 0, dhuhr: 0, asr: -7, maghrib: 0, isha: 2 } }));
    expect(shifted[2].adhanAt - base[2].adhanAt).toBe(-7 * MIN);
    expect(shifted[4].adhanAt - base[4].adhanAt).toBe(2 * MIN);
    // an id that validation never lets through: egyptian, standard asr even with hanafi on
    const unknown = buildDayPlans(noon, { ...cairo, method: 'nowhere', hanafi: true });
    expect(unknown.map((p) => p.adhanAt)).toEqual(base.map((p) => p.adhanAt));
  });

  it('fails with the journey text on a duration that validation would refuse', () => {
    expect(() => buildDayPlans(noon, { ...cairo, lead: -1 })).toThrow('Invalid duration: windDownMinutes');
  });

  it('leaves out a prayer the Sun does not allow and keeps the others in order', () => {
    // 70°N in late June with diyanet (rule "none"): polar day, only dhuhr and asr
    const polar = config({ latitude: 70, longitude: 20, timeZone: 'Europe/Oslo', method: 'diyanet' });
    const plans = buildDayPlans(local('Europe/Oslo', 2025, 6, 21, 12, 0), polar);
    expect(plans.map((p) => p.key)).toEqual([
      '2025-06-21:dhuhr',
      '2025-06-21:asr',
      '2025-06-22:dhuhr',
      '2025-06-22:asr',
    ]);
    expect(plans[0].endsAt).toBe(plans[1].adhanAt);
    expect(plans[1].endsAt).toBeUndefined();
  });
});

describe('isha after local midnight (Oslo, 21 June 2025, mwl)', () => {
  const oslo = config({ city: 'Oslo', latitude: 59.91, longitude: 10.75, timeZone: 'Europe/Oslo', method: 'mwl' });
  const at = (d: number, h: number, m: number) => local('Europe/Oslo', 2025, 6, d, h, m);

  it('keys the isha by the date it was solved for, not by the date of its adhan', () => {
    const plans = buildDayPlans(at(21, 23, 0), oslo);
    const isha = plans.find((p) => p.key === '2025-06-21:isha')!;
    expect(isha.adhanAt).toBe(at(22, 0, 12));
    expect(isha.dateKey).toBe('2025-06-21');
    expect(new Set(plans.map((p) => p.key)).size).toBe(plans.length);
  });

  it('keeps that isha in the list after midnight until its adhan, once', () => {
    const after = buildDayPlans(at(22, 0, 5), oslo);
    expect(after[0].key).toBe('2025-06-21:isha');
    expect(after.slice(1).map((p) => p.dateKey)).toEqual([
      ...Array(5).fill('2025-06-22'),
      ...Array(5).fill('2025-06-23'),
    ]);
    expect(new Set(after.map((p) => p.key)).size).toBe(after.length);
    // the same instants as before midnight: the host sees the same event ids
    expect(after[0]).toEqual(buildDayPlans(at(21, 23, 0), oslo).find((p) => p.key === '2025-06-21:isha'));
    expect(after[0].endsAt).toBe(after[1].adhanAt);
    expect(buildDayPlans(at(22, 0, 12), oslo)[0].key).toBe('2025-06-22:fajr');
  });

  it('gives the calendar lookup that isha under the date it belongs to', () => {
    const june21 = plansForDateKey('2025-06-21', oslo);
    expect(june21.map((p) => p.prayer)).toEqual(['fajr', 'dhuhr', 'asr', 'maghrib', 'isha']);
    expect(june21[4].adhanAt).toBe(at(22, 0, 12));
    expect(plansForDateKey('2025-06-22', oslo).map((p) => p.key)).toEqual(prayerIds.map((id) => `2025-06-22:${id}`));
  });

  it('sees every prayer of the night exactly once while the clock runs through midnight', () => {
    const seen = new Map<string, number>();
    for (let t = at(21, 20, 0); t <= at(22, 4, 0); t += 10 * MIN) {
      const plans = buildDayPlans(t, oslo);
      const upcoming = plans.filter((p) => p.adhanAt > t);
      for (const p of upcoming) seen.set(p.key, p.adhanAt);
      // the next adhan of all solved dates is always in the list
      const today = dateKeyInZone(t, 'Europe/Oslo');
      const solved = [-1, 0, 1].flatMap((d) => plansForDateKey(addDaysToDateKey(today, d), oslo));
      const next = Math.min(...solved.filter((p) => p.adhanAt > t).map((p) => p.adhanAt));
      expect(Math.min(...upcoming.map((p) => p.adhanAt))).toBe(next);
    }
    expect(seen.get('2025-06-21:isha')).toBe(at(22, 0, 12));
    expect(seen.get('2025-06-22:fajr')).toBeDefined();
  });
});

describe('plansForDateKey', () => {
  const cairo = config();

  it.each(['2023-02-30', '2024-13-01', 'garbage', '2024-2-05', ''])('gives no plans for %j', (key) => {
    expect(plansForDateKey(key, cairo)).toEqual([]);
  });

  it("gives the date's plans in prayer order", () => {
    const plans = plansForDateKey('2025-03-21', cairo);
    expect(plans.map((p) => p.key)).toEqual(prayerIds.map((id) => `2025-03-21:${id}`));
    expect(plans).toEqual(buildDayPlans(local('Africa/Cairo', 2025, 3, 21, 12, 0), cairo).slice(0, 5));
  });
});

describe('the plan cache', () => {
  const base = config({ useCustomMosques: true, mosques: [mosque('a'), mosque('b')] });
  const noon = local('Africa/Cairo', 2025, 1, 15, 12, 0);

  it.each<[string, Partial<AppConfig>]>([
    ['latitude', { latitude: 31.2 }],
    ['longitude', { longitude: 29.9 }],
    ['timeZone', { timeZone: 'Pacific/Kiritimati' }],
    ['method', { method: 'mwl' }],
    ['hanafi', { hanafi: true }],
    ['offsets', { offsets: { fajr: 1, dhuhr: 0, asr: 0, maghrib: 0, isha: 0 } }],
    ['lead', { lead: 3 }],
    ['early', { early: 4 }],
    ['useCustomMosques', { useCustomMosques: false }],
    ['simpleJourney', { useCustomMosques: false, simpleJourney: { prepare: 9, travel: 9 } }],
    ['mosques', { mosques: [mosque('a', { travel: 1 }), mosque('b')] }],
    ['mosqueByPrayer', { mosqueByPrayer: { fajr: 'b', dhuhr: 'b', asr: 'b', maghrib: 'b', isha: 'b' } }],
  ])('rebuilds when %s changes', (_field, change) => {
    const before = buildDayPlans(noon, base);
    const changed = config({ ...base, ...change });
    clearPlanCache();
    const cold = buildDayPlans(noon, changed);
    buildDayPlans(noon, base);
    expect(buildDayPlans(noon, changed)).toEqual(cold);
    expect(cold).not.toEqual(before);
  });

  it("returns plans a caller cannot corrupt, and leaves the caller's configuration alone", () => {
    const mine = config();
    const first = buildDayPlans(noon, mine);
    first.reverse();
    expect(() => {
      (first[0] as { adhanAt: number }).adhanAt = 0;
    }).toThrow();
    expect(buildDayPlans(noon, mine)[0].key).toBe('2025-01-15:fajr');
    expect(Object.isFrozen(mine.mosques[0].iqamah)).toBe(false);
  });
});

// --- invariants over random valid configurations -------------------------------------------------

function rng(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const zones = [
  'Africa/Cairo',
  'Europe/Oslo',
  'America/New_York',
  'Asia/Kolkata',
  'Asia/Kathmandu',
  'Pacific/Kiritimati',
  'America/St_Johns',
  'Australia/Sydney',
  'UTC',
  'Asia/Riyadh',
];
const methods = ['diyanet', 'mwl', 'isna', 'ummalqura', 'egyptian', 'karachi', 'jakim', 'kemenag', 'moonsighting'];

function randomConfig(random: () => number): AppConfig {
  const pick = <T>(items: readonly T[]) => items[Math.floor(random() * items.length)];
  const real = (lo: number, hi: number) => lo + random() * (hi - lo);
  const count = 1 + Math.floor(random() * 3);
  const mosques = Array.from({ length: count }, (_, i) =>
    mosque(`m${i}`, {
      travel: real(0, 120),
      prepare: real(0, 120),
      returnMinutes: real(0, 120),
      congregation: real(0, 120),
      iqamah: { fajr: real(0, 90), dhuhr: real(0, 90), asr: real(0, 90), maghrib: real(0, 90), isha: real(0, 90) },
      ...(random() < 0.3 ? { journeyMinutes: real(0, 240) } : {}),
    }),
  );
  const value: Record<string, unknown> = {
    ...copyOfDefaultConfig(),
    latitude: real(-66, 66),
    longitude: real(-180, 180),
    timeZone: pick(zones),
    method: pick(methods),
    hanafi: random() < 0.5,
    lead: random() < 0.2 ? 0 : real(0, 120),
    early: real(0, 120),
    mosques,
    mosqueByPrayer: Object.fromEntries(prayerIds.map((id) => [id, random() < 0.9 ? pick(mosques).id : 'm0'])),
    offsets: Object.fromEntries(prayerIds.map((id) => [id, real(-30, 30)])),
  };
  const custom = random();
  if (custom < 0.33) delete value.useCustomMosques;
  else value.useCustomMosques = custom < 0.66;
  if (random() < 0.3) value.simpleJourney = { prepare: real(0, 120), travel: real(0, 120) };
  const valid = validateConfig(value);
  if (!valid) throw new Error('random configuration refused');
  return valid;
}

const journeyOrder: (keyof DayPlan)[] = [
  'windDownAt',
  'stopWorkAt',
  'leaveHomeAt',
  'arriveAt',
  'adhanAt',
  'estimatedIqamahAt',
  'availableAgainAt',
];

describe('plans over random valid configurations', () => {
  it('keep their instants in order, their keys unique and their ends where they belong', () => {
    const random = rng(20250621);
    for (let round = 0; round < 150; round += 1) {
      const c = randomConfig(random);
      const now = Date.UTC(2020, 0, 1) + Math.floor(random() * 10 * 365 * 86_400_000);
      const today = dateKeyInZone(now, c.timeZone);
      const plans = buildDayPlans(now, c);
      const context = `${JSON.stringify(c)} at ${now}`;

      expect(new Set(plans.map((p) => p.key)).size, context).toBe(plans.length);
      expect(
        plans.some((p) => p.dateKey === today && p.prayer === 'dhuhr'),
        context,
      ).toBe(true);
      let lastDate = '';
      let lastPrayer = -1;
      for (const p of plans) {
        for (let i = 1; i < journeyOrder.length; i += 1) {
          expect(p[journeyOrder[i - 1]] as number, `${context} ${p.key} ${journeyOrder[i]}`).toBeLessThanOrEqual(
            p[journeyOrder[i]] as number,
          );
        }
        expect(p.latestStopWorkAt).toBeLessThanOrEqual(p.latestLeaveHomeAt);
        expect(p.latestLeaveHomeAt).toBeLessThanOrEqual(p.estimatedIqamahAt);
        expect(p.key).toBe(`${p.dateKey}:${p.prayer}`);
        expect('journeyMinutes' in p.mosque).toBe(false);
        // a date's plans come in prayer order, dates in ascending order
        const prayerIndex = prayerIds.indexOf(p.prayer);
        if (p.dateKey === lastDate) expect(prayerIndex, context).toBeGreaterThan(lastPrayer);
        else expect(p.dateKey > lastDate, context).toBe(true);
        lastDate = p.dateKey;
        lastPrayer = prayerIndex;
        // carried plans of the previous date are only those still ahead
        if (p.dateKey === addDaysToDateKey(today, -1)) expect(p.adhanAt, context).toBeGreaterThan(now);
        else expect([today, addDaysToDateKey(today, 1)], context).toContain(p.dateKey);
      }

      const tomorrow = addDaysToDateKey(today, 1);
      const lookups = new Map<string, DayPlan[]>();
      const lookup = (key: string) => {
        if (!lookups.has(key)) lookups.set(key, plansForDateKey(key, c));
        return lookups.get(key)!;
      };
      const adhanOf = (key: string, prayer: string) => lookup(key).find((q) => q.prayer === prayer)?.adhanAt;
      const endOf: Record<string, string> = { dhuhr: 'asr', asr: 'maghrib', maghrib: 'isha' };
      for (const p of plans) {
        if (p.prayer === 'isha') {
          const expected = p.dateKey === tomorrow ? undefined : adhanOf(addDaysToDateKey(p.dateKey, 1), 'fajr');
          expect(p.endsAt, `${context} ${p.key}`).toBe(expected);
        } else if (p.prayer === 'fajr') {
          if (p.endsAt !== undefined) expect(p.endsAt, `${context} ${p.key}`).toBeGreaterThan(p.adhanAt);
        } else {
          expect(p.endsAt, `${context} ${p.key}`).toBe(adhanOf(p.dateKey, endOf[p.prayer]));
        }
        // the lookup of a date holds the same plan (tomorrow's isha aside, whose end the list omits)
        const same = lookup(p.dateKey).find((q) => q.key === p.key);
        if (p.dateKey !== tomorrow || p.prayer !== 'isha') expect(same, `${context} ${p.key}`).toEqual(p);
      }
    }
  });
});
