import { describe, expect, test } from 'vitest';
import { LINKS, ZONES } from './zonedata.generated';
import {
  civilDateInZone,
  daysFromCivil,
  civilFromDays,
  isValidTimeZone,
  wallClockAsUtcMs,
  wallClockInZone,
  zoneOffsetHours,
  zoneOffsetMs,
} from './index';

// Node's ICU carries current rules, so it serves as an independent reference here (the web
// engine's does not, which is why the table exists at all).
function intlOffsetMs(ms: number, f: Intl.DateTimeFormat): number {
  const p: Record<string, string> = {};
  for (const x of f.formatToParts(ms)) p[x.type] = x.value;
  const wall = Date.UTC(+p.year, +p.month - 1, +p.day, +p.hour, +p.minute, +p.second);
  return wall - (ms - (((ms % 1000) + 1000) % 1000));
}
const intlFormat = (zone: string) =>
  new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    hourCycle: 'h23',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
  });

describe('zone table against Node ICU', () => {
  // Before 2000 the two differ on purpose: Debian builds the full history of zones that the
  // main tz data folds into links (Africa/Accra, America/Tijuana…), and ICU keeps EET and WET
  // as zones of their own. "Factory" is a tz placeholder ICU does not know. Should this fail
  // after a Node or tzdata update, the two carry different rules: regenerate the table from a
  // current tzdata (generate.mjs).
  const zones = Object.keys(ZONES).filter((z) => z !== 'Factory');

  test(
    'every zone agrees twice a month from 2000 to 2060 and at each side of every transition',
    { timeout: 60_000 },
    () => {
      const from = Date.UTC(2000, 0, 1);
      const to = Date.UTC(2060, 0, 1);
      const mismatches: string[] = [];
      for (const zone of zones) {
        const f = intlFormat(zone);
        const samples: number[] = [];
        for (let y = 2000; y < 2060; y++)
          for (let m = 0; m < 12; m++) samples.push(Date.UTC(y, m, 1), Date.UTC(y, m, 15, 12, 30));
        // Transition instants from the table itself: the second before and the second of each.
        const times = ZONES[zone].split(';')[2];
        let t = 0;
        for (const gap of times ? times.split(',') : []) {
          t += parseInt(gap, 36);
          const ms = t * 1000;
          if (ms >= from && ms < to) samples.push(ms - 1000, ms);
        }
        for (const s of samples) {
          const ours = zoneOffsetMs(s, zone);
          const theirs = intlOffsetMs(s, f);
          if (ours !== theirs && mismatches.length < 20)
            mismatches.push(`${zone} ${new Date(s).toISOString()} ${ours} ${theirs}`);
        }
      }
      expect(mismatches).toEqual([]);
    },
  );

  test('link names resolve to their target', () => {
    for (const [link, target] of Object.entries(LINKS)) {
      expect(zoneOffsetMs(Date.UTC(2025, 6, 1), link), link).toBe(zoneOffsetMs(Date.UTC(2025, 6, 1), target));
    }
  });
});

describe('offsets that the 2022 engine gets wrong and the awkward ones', () => {
  test.each([
    ['Africa/Cairo', '2025-07-01T00:00:00Z', 3],
    ['Africa/Cairo', '2025-01-01T00:00:00Z', 2],
    ['Africa/Cairo', '2025-04-24T21:59:59Z', 2],
    ['Africa/Cairo', '2025-04-24T22:00:00Z', 3],
    ['America/Ciudad_Juarez', '2025-07-01T00:00:00Z', -6],
    ['Asia/Kolkata', '2025-07-01T00:00:00Z', 5.5],
    ['Asia/Kathmandu', '2025-07-01T00:00:00Z', 5.75],
    ['Australia/Lord_Howe', '2025-01-01T00:00:00Z', 11],
    ['Australia/Lord_Howe', '2025-07-01T00:00:00Z', 10.5],
    ['Europe/London', '2025-03-30T00:59:59Z', 0],
    ['Europe/London', '2025-03-30T01:00:00Z', 1],
    // Past the listed transitions: the zone's POSIX rule (last Sunday of March, 01:00 UTC).
    ['Europe/London', '2071-03-29T00:59:59Z', 0],
    ['Europe/London', '2071-03-29T01:00:00Z', 1],
    ['America/Nuuk', '2080-07-01T00:00:00Z', -1],
    ['Pacific/Kiritimati', '2025-07-01T00:00:00Z', 14],
    ['Pacific/Apia', '2025-07-01T00:00:00Z', 13],
    ['Etc/GMT+5', '2025-07-01T00:00:00Z', -5],
    ['UTC', '2025-07-01T00:00:00Z', 0],
  ])('%s at %s is %s h', (zone, iso, hours) => {
    expect(zoneOffsetHours(Date.parse(iso), zone)).toBe(hours);
  });
});

describe('names', () => {
  test.each([
    ['Africa/Cairo', true],
    ['africa/CAIRO', true],
    ['America/Ciudad_Juarez', true],
    ['US/Eastern', true],
    ['us/eastern', true],
    ['Etc/GMT-14', true],
    ['UTC', true],
    ['Africa/Atlantis', false],
    ['', false],
    ['posixrules', false],
    ['tzdata.zi', false],
    ['Factory', false],
    ['factory', false],
    ['../Africa/Cairo', false],
    ['toString', false],
    ['__proto__', false],
  ])('%s → %s', (name, valid) => {
    expect(isValidTimeZone(name)).toBe(valid);
  });

  test('non-text names are invalid and unknown zones give NaN rather than throwing', () => {
    expect(isValidTimeZone(undefined)).toBe(false);
    expect(isValidTimeZone(42)).toBe(false);
    expect(zoneOffsetMs(0, 'Africa/Atlantis')).toBeNaN();
    expect(zoneOffsetMs(NaN, 'Africa/Cairo')).toBeNaN();
    expect(civilDateInZone(Infinity, 'Africa/Cairo').year).toBeNaN();
    expect(wallClockInZone(0, 'nowhere').hour).toBeNaN();
  });
});

describe('civil dates and wall clock', () => {
  test('days and dates round-trip over the whole range used (1900 to 2200)', () => {
    for (let d = daysFromCivil(1900, 1, 1); d <= daysFromCivil(2200, 12, 31); d += 1) {
      const c = civilFromDays(d);
      const ref = new Date(d * 86_400_000);
      const ok = c.year === ref.getUTCFullYear() && c.month === ref.getUTCMonth() + 1 && c.day === ref.getUTCDate();
      if (!ok || daysFromCivil(c.year, c.month, c.day) !== d) expect.fail(`day ${d} gives ${JSON.stringify(c)}`);
    }
    expect(daysFromCivil(2025, 13, 1)).toBe(daysFromCivil(2026, 1, 1));
  });

  test.each(['Africa/Cairo', 'Asia/Kathmandu', 'America/St_Johns', 'Pacific/Kiritimati', 'Pacific/Pago_Pago'])(
    'wall clock of %s matches ICU through a year, near midnight included',
    (zone) => {
      const f = intlFormat(zone);
      for (let ms = Date.UTC(2025, 0, 1, 0, 0, 7, 250); ms < Date.UTC(2026, 0, 1); ms += 3 * 3_600_000 + 61_000) {
        const w = wallClockInZone(ms, zone);
        const p: Record<string, string> = {};
        for (const x of f.formatToParts(ms)) p[x.type] = x.value;
        expect([w.year, w.month, w.day, w.hour, w.minute, w.second]).toEqual([
          +p.year,
          +p.month,
          +p.day,
          +p.hour,
          +p.minute,
          +p.second,
        ]);
        expect(civilDateInZone(ms, zone)).toEqual({ year: w.year, month: w.month, day: w.day });
        const asUtc = new Date(wallClockAsUtcMs(ms, zone));
        expect(w.weekday).toBe(asUtc.getUTCDay());
        expect(w.millisecond).toBe(250);
      }
    },
  );

  test('the date flips at local midnight, not UTC midnight', () => {
    expect(civilDateInZone(Date.parse('2025-06-21T20:59:59Z'), 'Africa/Cairo')).toEqual({
      year: 2025,
      month: 6,
      day: 21,
    });
    expect(civilDateInZone(Date.parse('2025-06-21T21:00:00Z'), 'Africa/Cairo')).toEqual({
      year: 2025,
      month: 6,
      day: 22,
    });
    expect(civilDateInZone(Date.parse('1969-12-31T23:00:00Z'), 'Europe/Paris')).toEqual({
      year: 1970,
      month: 1,
      day: 1,
    });
  });
});
