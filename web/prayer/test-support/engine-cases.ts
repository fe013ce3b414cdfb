// Worked examples of the prayer-time engine as one table, with a checker that runs them. Both the
// unit tests (Node) and the end-to-end test (inside the program's own web engine, whose Intl zone
// rules are old) run this same table, so nothing here may lean on Intl's time zones.
// Not imported by any page: the end-to-end test bundles it on its own.
import { resolveMethod } from '../methods';
import { prayerTimesForDate, timeNames, type TimeName } from '../times';
import { wallClockInZone } from '../tz';

/**
 * "HH:MM" local time on the case's date, "HH:MM+1" on the next date, "*" present (value not
 * pinned), null absent.
 */
export type Expected = string | null;

export interface EngineCase {
  name: string;
  /** YYYY-MM-DD */
  date: string;
  latitude: number;
  longitude: number;
  zone: string;
  method: string;
  hanafi?: boolean;
  /** the zone the expected clock times are read in; the case's zone when absent */
  readIn?: string;
  expect: Partial<Record<TimeName, Expected>>;
}

const cairo = { latitude: 30.5938, longitude: 32.2699, zone: 'Africa/Cairo', method: 'egyptian' };
const oslo = { latitude: 59.91, longitude: 10.75, zone: 'Europe/Oslo' };
const north70 = { latitude: 70, longitude: 25, zone: 'Europe/Oslo', method: 'mwl' };
const svalbard = { longitude: 15.65, zone: 'Arctic/Longyearbyen', method: 'mwl' };

const six = (fajr: Expected, sunrise: Expected, dhuhr: Expected, asr: Expected, maghrib: Expected, isha: Expected) => ({
  fajr,
  sunrise,
  dhuhr,
  asr,
  maghrib,
  isha,
});

export const engineCases: EngineCase[] = [
  {
    name: 'default place, June',
    date: '2025-06-21',
    ...cairo,
    expect: six('04:02', '05:49', '12:53', '16:30', '19:57', '21:31'),
  },
  {
    name: 'default place, June, Hanafi',
    date: '2025-06-21',
    ...cairo,
    hanafi: true,
    expect: six('04:02', '05:49', '12:53', '17:47', '19:57', '21:31'),
  },
  {
    name: 'default place, December',
    date: '2025-12-21',
    ...cairo,
    expect: six('05:11', '06:44', '11:49', '14:36', '16:54', '18:18'),
  },
  // Just after the equinox the solar longitude has wrapped while the mean longitude has not:
  // every time must stay on its own date with its usual value.
  {
    name: 'default place, 20 March',
    date: '2025-03-20',
    ...cairo,
    expect: six('04:27', '05:55', '11:58', '15:26', '18:02', '19:20'),
  },
  {
    name: 'default place, 21 March',
    date: '2025-03-21',
    ...cairo,
    expect: six('04:26', '05:54', '11:58', '15:26', '18:03', '19:21'),
  },
  {
    name: 'default place, 22 March',
    date: '2025-03-22',
    ...cairo,
    expect: six('04:25', '05:52', '11:58', '15:26', '18:04', '19:22'),
  },
  // Cairo goes from +2 to +3 at the start of 25 April 2025: an hour later on the clock, the
  // same moments in UTC.
  {
    name: 'default place, 25 April (offset change)',
    date: '2025-04-25',
    ...cairo,
    expect: six('04:39', '06:13', '12:49', '16:26', '19:25', '20:49'),
  },
  {
    name: 'default place, 24 April, dhuhr in UTC',
    date: '2025-04-24',
    ...cairo,
    readIn: 'UTC',
    expect: { dhuhr: '09:49' },
  },
  {
    name: 'default place, 25 April, dhuhr in UTC',
    date: '2025-04-25',
    ...cairo,
    readIn: 'UTC',
    expect: { dhuhr: '09:49' },
  },
  {
    name: 'default place, 26 April, dhuhr in UTC',
    date: '2025-04-26',
    ...cairo,
    readIn: 'UTC',
    expect: { dhuhr: '09:49' },
  },
  // London changes at 01:00 UTC: the day is solved in GMT and its times after the change show in BST.
  {
    name: 'London, 30 March (change after midnight)',
    date: '2025-03-30',
    latitude: 51.5074,
    longitude: -0.1278,
    zone: 'Europe/London',
    method: 'mwl',
    expect: six('04:43', '06:40', '13:05', '16:36', '19:31', '21:21'),
  },
  {
    name: 'London, 30 March, in UTC',
    date: '2025-03-30',
    latitude: 51.5074,
    longitude: -0.1278,
    zone: 'Europe/London',
    method: 'mwl',
    readIn: 'UTC',
    expect: six('03:43', '05:40', '12:05', '15:36', '18:31', '20:21'),
  },
  // Polar day: the rule needs sunrise and maghrib, so fajr and isha stay absent.
  { name: '70°N, June', date: '2025-06-21', ...north70, expect: six(null, null, '*', '*', null, null) },
  { name: '70°N, December', date: '2025-12-21', ...north70, expect: six('*', null, '*', '*', null, '*') },
  {
    name: '70°N, December, ummalqura',
    date: '2025-12-21',
    ...north70,
    method: 'ummalqura',
    expect: six('*', null, '*', '*', null, null),
  },
  // In polar night the asr altitude is negative: asr falls with the Sun below the horizon.
  {
    name: 'Longyearbyen, December',
    date: '2025-12-21',
    latitude: 78.22,
    ...svalbard,
    expect: six('07:37', null, '11:56', '14:46', null, '15:51'),
  },
  {
    name: '80°N, December (asr after isha)',
    date: '2025-12-21',
    latitude: 80,
    ...svalbard,
    expect: six('*', null, '11:56', '15:34', null, '15:21'),
  },
  { name: '89°N, June', date: '2025-06-21', latitude: 89, ...svalbard, expect: six(null, null, '*', null, null, null) },
  // White nights: the Sun never gets 18° or 17° down; angle-based shares of the night instead.
  {
    name: 'Oslo, June, mwl',
    date: '2025-06-21',
    ...oslo,
    method: 'mwl',
    expect: six('02:21', '03:54', '13:19', '18:01', '22:44', '00:12+1'),
  },
  {
    name: 'Oslo, June, ummalqura',
    date: '2025-06-21',
    ...oslo,
    method: 'ummalqura',
    expect: six(null, '03:54', '13:19', '18:01', '22:44', '00:14+1'),
  },
  {
    name: 'Oslo, June, diyanet',
    date: '2025-06-21',
    ...oslo,
    method: 'diyanet',
    expect: six(null, '03:38', '13:24', '18:05', '22:59', null),
  },
  // Zones that run more than 12 hours ahead of their longitude keep every time on its own date.
  {
    name: 'Kiritimati',
    date: '2025-06-21',
    latitude: 1.87,
    longitude: -157.43,
    zone: 'Pacific/Kiritimati',
    method: 'mwl',
    expect: six('05:09', '06:25', '12:31', '15:58', '18:38', '19:49'),
  },
  {
    name: 'Tongatapu',
    date: '2025-06-21',
    latitude: -21.14,
    longitude: -175.2,
    zone: 'Pacific/Tongatapu',
    method: 'mwl',
    expect: six('05:58', '07:17', '12:43', '15:47', '18:08', '19:23'),
  },
  {
    name: 'Apia',
    date: '2025-06-21',
    latitude: -13.83,
    longitude: -171.76,
    zone: 'Pacific/Apia',
    method: 'mwl',
    expect: six('05:33', '06:49', '12:29', '15:43', '18:08', '19:20'),
  },
];

const two = (n: number) => String(n).padStart(2, '0');

/** How `instant` reads against a case's date in `zone`: "HH:MM", with "+1"/"-1" on another date. */
function clockOf(instant: number, zone: string, date: { year: number; month: number; day: number }): string {
  const w = wallClockInZone(instant, zone);
  const dayShift = Math.round(
    (Date.UTC(w.year, w.month - 1, w.day) - Date.UTC(date.year, date.month - 1, date.day)) / 86_400_000,
  );
  return `${two(w.hour)}:${two(w.minute)}${dayShift === 0 ? '' : dayShift > 0 ? `+${dayShift}` : String(dayShift)}`;
}

export interface EngineCaseReport {
  /** how many expected entries were compared */
  checked: number;
  /** one line per mismatch; empty when the table passes */
  failures: string[];
}

/** Runs every case and reports the mismatches. */
export function runEngineCases(cases: EngineCase[] = engineCases): EngineCaseReport {
  const failures: string[] = [];
  let checked = 0;
  for (const c of cases) {
    const [year, month, day] = c.date.split('-').map(Number);
    const date = { year, month, day };
    const method = resolveMethod(c.method, c.hanafi === true);
    if (!method) {
      failures.push(`${c.name}: unknown method ${c.method}`);
      continue;
    }
    const coordinates = { latitude: c.latitude, longitude: c.longitude };
    const result = prayerTimesForDate(date, coordinates, method.resolve(coordinates), c.zone);
    for (const name of timeNames) {
      if (!(name in c.expect)) continue;
      checked++;
      const want = c.expect[name];
      const at = result.times[name];
      const got = at === undefined ? null : want === '*' ? '*' : clockOf(at, c.readIn ?? c.zone, date);
      if (got !== want) failures.push(`${c.name}: ${name} is ${got ?? 'absent'}, expected ${want ?? 'absent'}`);
    }
  }
  return { checked, failures };
}
