import { describe, expect, expectTypeOf, it } from 'vitest';
import type { DayPlan } from './plans';
import { MemoryStorage } from '../frame/test-support/memoryStorage';
import {
  createPrayerRecord,
  PRAYER_RECORDS_KEY,
  prayerRecordWrites,
  readPrayerRecords,
  validatePrayerRecords,
  type PrayerRecord,
  type RecordablePlan,
} from './records';
import { recordPlaceLabels, UNREADABLE_RECORDS_TEXT } from './notices';
import { readSetAside, UNREADABLE_PRAYERS_BACKUP_KEY, writeStoredTexts } from './stored';

const record = (extra: Record<string, unknown> = {}) => ({
  key: '2025-03-01:fajr',
  dateKey: '2025-03-01',
  prayer: 'fajr',
  place: 'mosque',
  recordedAt: 1740800000000,
  ...extra,
});

describe('validatePrayerRecords', () => {
  it.each([undefined, null, 5, 'text', [record()], true])('gives the empty map for %j', (stored) => {
    expect(validatePrayerRecords(stored)).toEqual({});
  });

  // [case, member name, stored value, kept record or null when dropped]
  const cases: Array<[string, string, unknown, Record<string, unknown> | null]> = [
    ['a plain record', '2025-03-01:fajr', record(), record()],
    ['a key naming another date', '2025-03-02:fajr', record(), null],
    ['a prayer other than the key', '2025-03-01:fajr', record({ prayer: 'dhuhr' }), null],
    ['a key that is not the member name', '2025-03-01:fajr', record({ key: '2025-03-01:dhuhr' }), null],
    ['an unknown prayer', '2025-03-01:sunrise', record({ key: '2025-03-01:sunrise', prayer: 'sunrise' }), null],
    [
      'a date of the right form only',
      '2025-13-40:fajr',
      record({ key: '2025-13-40:fajr', dateKey: '2025-13-40' }),
      record({ key: '2025-13-40:fajr', dateKey: '2025-13-40' }),
    ],
    ['a date of another form', '2025-3-01:fajr', record({ key: '2025-3-01:fajr', dateKey: '2025-3-01' }), null],
    [
      'Eastern Arabic digits in the date',
      '٢٠٢٥-03-01:fajr',
      record({ key: '٢٠٢٥-03-01:fajr', dateKey: '٢٠٢٥-03-01' }),
      null,
    ],
    ['an unknown place', '2025-03-01:fajr', record({ place: 'work' }), null],
    ['recordedAt as text', '2025-03-01:fajr', record({ recordedAt: '1740800000000' }), null],
    ['recordedAt 0', '2025-03-01:fajr', record({ recordedAt: 0 }), record({ recordedAt: 0 })],
    [
      'recordedAt negative with a fraction',
      '2025-03-01:fajr',
      record({ recordedAt: -1.5 }),
      record({ recordedAt: -1.5 }),
    ],
    ['a record that is a list', '2025-03-01:fajr', [record()], null],
    ['a timing "late"', '2025-03-01:fajr', record({ timing: 'late' }), record()],
    ['a timing "makeup"', '2025-03-01:fajr', record({ timing: 'makeup' }), record({ timing: 'makeup' })],
    [
      'firstRow at home',
      '2025-03-01:fajr',
      record({ place: 'home', firstRow: true }),
      record({ place: 'home', firstRow: true }),
    ],
    ['a flag as text', '2025-03-01:fajr', record({ adhkar: 'yes', sunnah: false }), record({ sunnah: false })],
    [
      'a route at its limits with more members',
      '2025-03-01:fajr',
      record({ route: { reservedMinutes: 1440, walkingMinutes: 240, via: 'x' } }),
      record({ route: { reservedMinutes: 1440, walkingMinutes: 240, via: 'x' } }),
    ],
    [
      'a route of 1441 minutes',
      '2025-03-01:fajr',
      record({ route: { reservedMinutes: 1441, walkingMinutes: 0 } }),
      record(),
    ],
    [
      'a route of -1 walking minutes',
      '2025-03-01:fajr',
      record({ route: { reservedMinutes: 10, walkingMinutes: -1 } }),
      record(),
    ],
    ['a route without walking minutes', '2025-03-01:fajr', record({ route: { reservedMinutes: 10 } }), record()],
    ['an unknown member', '2025-03-01:fajr', record({ mood: 'calm' }), record()],
  ];

  it.each(cases)('%s', (_name, member, value, kept) => {
    const stored = JSON.parse(JSON.stringify({ [member]: value }));
    const before = JSON.stringify(stored);
    expect(validatePrayerRecords(stored)).toEqual(kept ? { [member]: kept } : {});
    expect(JSON.stringify(stored)).toBe(before);
  });

  it('rebuilds members in their order and keeps the stored order of records', () => {
    const stored = JSON.parse(
      '{"2025-03-02:isha":{"route":{"walkingMinutes":4,"reservedMinutes":60},"caughtTakbir":true,"timing":"on-time","recordedAt":2,"place":"mosque","prayer":"isha","dateKey":"2025-03-02","key":"2025-03-02:isha"},' +
        '"2025-03-01:fajr":' +
        JSON.stringify(record()) +
        '}',
    );
    const result = validatePrayerRecords(stored);
    expect(Object.keys(result)).toEqual(['2025-03-02:isha', '2025-03-01:fajr']);
    expect(Object.keys(result['2025-03-02:isha'])).toEqual([
      'key',
      'dateKey',
      'prayer',
      'place',
      'recordedAt',
      'timing',
      'caughtTakbir',
      'route',
    ]);
  });
});

describe('records that cannot be read are kept apart', () => {
  const good = record();
  const text = JSON.stringify({ '2025-03-01:fajr': good, '2025-03-02:fajr': record(), broken: 7 });

  it('tells the user at start and sets the stored text aside at the next write', () => {
    const storage = new MemoryStorage({ [PRAYER_RECORDS_KEY]: text });
    const read = readPrayerRecords(storage);
    expect(read).toEqual({ records: { '2025-03-01:fajr': good }, notice: UNREADABLE_RECORDS_TEXT });
    expect(writeStoredTexts(storage, prayerRecordWrites(storage, read.records))).toBe(true);
    expect(readSetAside(storage, UNREADABLE_PRAYERS_BACKUP_KEY)).toEqual([text]);
    expect(JSON.parse(storage.getItem(PRAYER_RECORDS_KEY) as string)).toEqual(read.records);
    expect(readPrayerRecords(storage).notice).toBeNull();
    expect(prayerRecordWrites(storage, read.records)).toHaveLength(1);
  });

  it.each([
    ['not JSON', '{"2025', true],
    ['a list of records', JSON.stringify([good]), true],
    ['an empty list', '[]', false],
    ['a number', '5', true],
    ['null', 'null', false],
    [
      'all readable, with dropped optional members',
      JSON.stringify({ '2025-03-01:fajr': { ...good, timing: 'late' } }),
      false,
    ],
  ])('%s', (_name, stored, setAside) => {
    const storage = new MemoryStorage({ [PRAYER_RECORDS_KEY]: stored });
    expect(readPrayerRecords(storage).notice !== null).toBe(setAside);
    expect(writeStoredTexts(storage, prayerRecordWrites(storage, {}))).toBe(true);
    expect(readSetAside(storage, UNREADABLE_PRAYERS_BACKUP_KEY)).toEqual(setAside ? [stored] : []);
  });

  it('a storage that is full keeps the stored map and the backup as they were', () => {
    const storage = new MemoryStorage({ [PRAYER_RECORDS_KEY]: text });
    storage.refusedKeys.add(PRAYER_RECORDS_KEY);
    expect(writeStoredTexts(storage, prayerRecordWrites(storage, {}))).toBe(false);
    expect(storage.snapshot()).toEqual({ [PRAYER_RECORDS_KEY]: text });
  });
});

describe('createPrayerRecord', () => {
  const at = (hhmm: string) => Date.parse(`2025-03-01T${hhmm}:00Z`);
  const plan: RecordablePlan = {
    key: '2025-03-01:dhuhr',
    dateKey: '2025-03-01',
    prayer: 'dhuhr',
    windDownAt: at('12:10'),
    availableAgainAt: at('13:25'),
    mosque: { travel: 10, returnMinutes: 12 },
  };
  const T0 = at('12:40');
  const T1 = at('14:00');

  it('takes any day plan', () => {
    expectTypeOf<DayPlan>().toExtend<RecordablePlan>();
  });

  it('computes the route of a first record at the mosque', () => {
    const first = createPrayerRecord(plan, 'mosque', T0, undefined, {
      firstRow: true,
      caughtTakbir: false,
      adhkar: true,
      timing: 'on-time',
    });
    expect(first).toEqual({
      key: plan.key,
      dateKey: plan.dateKey,
      prayer: 'dhuhr',
      place: 'mosque',
      recordedAt: T0,
      firstRow: true,
      caughtTakbir: false,
      adhkar: true,
      timing: 'on-time',
      route: { reservedMinutes: 75, walkingMinutes: 22 },
    });
    expect(Object.keys(first)).toEqual([
      'key',
      'dateKey',
      'prayer',
      'place',
      'recordedAt',
      'firstRow',
      'caughtTakbir',
      'adhkar',
      'timing',
      'route',
    ]);
  });

  it('rounds a half minute up', () => {
    const halves = { ...plan, availableAgainAt: plan.windDownAt + 90_000 };
    expect(createPrayerRecord(halves, 'mosque', T0).route).toEqual({ reservedMinutes: 2, walkingMinutes: 22 });
  });

  it('editing at the same place keeps the first instant, the earlier details and the route', () => {
    const route = { reservedMinutes: 70, walkingMinutes: 20 };
    const existing: PrayerRecord = {
      ...record({ key: plan.key, prayer: 'dhuhr' }),
      recordedAt: T0,
      adhkar: true,
      timing: 'on-time',
      firstRow: true,
      caughtTakbir: true,
      route,
    } as PrayerRecord;
    const edited = createPrayerRecord(plan, 'mosque', T1, existing, { timing: 'makeup' });
    expect(edited).toEqual({
      key: plan.key,
      dateKey: plan.dateKey,
      prayer: 'dhuhr',
      place: 'mosque',
      recordedAt: T0,
      adhkar: true,
      timing: 'makeup',
      route,
    });
    expect(edited.route).not.toBe(route);
  });

  it('a false in the details replaces a stored true; a null keeps it', () => {
    const existing = createPrayerRecord(plan, 'home', T0, undefined, { adhkar: true, sunnah: true });
    const edited = createPrayerRecord(plan, 'home', T1, existing, { adhkar: false, sunnah: null });
    expect(edited).toMatchObject({ adhkar: false, sunnah: true });
  });

  it('moving to home drops the mosque details and zeroes the route; moving back computes it afresh', () => {
    const atMosque = createPrayerRecord(plan, 'mosque', T0, undefined, { firstRow: true, caughtTakbir: true });
    const atHome = createPrayerRecord(plan, 'home', T1, atMosque, { firstRow: true, caughtTakbir: true });
    expect(atHome.firstRow).toBeUndefined();
    expect(atHome.caughtTakbir).toBeUndefined();
    expect(atHome.route).toEqual({ reservedMinutes: 0, walkingMinutes: 0 });
    const other = createPrayerRecord(plan, 'other', T1);
    expect(other.route).toEqual({ reservedMinutes: 0, walkingMinutes: 0 });
    const later = { ...plan, mosque: { travel: 1, returnMinutes: 1 } };
    const back = createPrayerRecord(later, 'mosque', T1, {
      ...atHome,
      route: { reservedMinutes: 5, walkingMinutes: 5 },
    });
    expect(back.route).toEqual({ reservedMinutes: 75, walkingMinutes: 2 });
    expect(back.recordedAt).toBe(T0);
  });

  it('every record it makes survives a read, and it changes none of its arguments', () => {
    const details = { adhkar: true, timing: 'makeup' as const };
    const frozenPlan = Object.freeze({ ...plan, mosque: Object.freeze({ ...plan.mosque }) });
    const made = createPrayerRecord(frozenPlan, 'mosque', T0, undefined, Object.freeze(details));
    expect(validatePrayerRecords(JSON.parse(JSON.stringify({ [made.key]: made })))).toEqual({
      [made.key]: { ...made },
    });
  });
});

it('labels the three places in their order', () => {
  expect(Object.entries(recordPlaceLabels)).toEqual([
    ['mosque', 'المسجد'],
    ['home', 'البيت'],
    ['other', 'مكان آخر'],
  ]);
});
