import { describe, expect, it } from 'vitest';
import { CONFIG_KEY } from '../../prayer/config/storage';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { MISSED_PRAYERS_KEY, TRACKING_START_KEY } from '../../prayer/missed';
import { RESPONSES_STORAGE_KEY } from '../../prayer/phases';
import { PRAYER_RECORDS_KEY } from '../../prayer/records';
import { REFUSED_CONFIG_BACKUP_KEY } from '../../prayer/stored';
import {
  LOGS_KEY,
  MUTED_KEY,
  ROUTE_DISTANCE_KEY,
  UNREADABLE_DATA_TEXT,
  UNREADABLE_LOGS_KEY,
  UNREADABLE_RESPONSES_KEY,
  UNREADABLE_TRACKING_START_KEY,
  readRootState,
  writeRootState,
} from './stored';

// 2026-03-10 12:00 in Cairo.
const NOW = Date.UTC(2026, 2, 10, 10);
const record = (dateKey: string) => ({
  key: `${dateKey}:fajr`,
  dateKey,
  prayer: 'fajr',
  place: 'home',
  recordedAt: 1,
});

describe('reading the stored state', () => {
  it('a fresh profile starts from the defaults with nothing to tell', () => {
    const { state, notice } = readRootState(new MemoryStorage(), NOW);
    expect(state).toEqual({
      config: copyOfDefaultConfig(),
      responses: {},
      logs: [],
      records: {},
      missedMarks: {},
      trackingStart: '2026-03-10',
      routeAssumptions: { distanceMeters: null },
      muted: false,
    });
    expect(notice).toBe('');
  });

  it('valid values are read as stored', () => {
    const log = { id: 'x', at: 5, prayer: 'asr', mosque: 'م', action: 'going' };
    const storage = new MemoryStorage({
      [RESPONSES_STORAGE_KEY]: '{"2026-03-10:asr":{"kind":"going"}}',
      [LOGS_KEY]: JSON.stringify([log]),
      [PRAYER_RECORDS_KEY]: JSON.stringify({ '2026-03-01:fajr': record('2026-03-01') }),
      [MISSED_PRAYERS_KEY]: '{"2026-03-02:isha":{"at":7}}',
      [TRACKING_START_KEY]: '"2026-02-01"',
      [ROUTE_DISTANCE_KEY]: '{"distanceMeters":850}',
      [MUTED_KEY]: 'true',
    });
    const { state, notice } = readRootState(storage, NOW);
    expect(notice).toBe('');
    expect(state.responses).toEqual({ '2026-03-10:asr': { kind: 'going' } });
    expect(state.logs).toEqual([log]);
    expect(Object.keys(state.records)).toEqual(['2026-03-01:fajr']);
    expect(state.missedMarks).toEqual({ '2026-03-02:isha': { at: 7 } });
    expect(state.trackingStart).toBe('2026-02-01');
    expect(state.routeAssumptions).toEqual({ distanceMeters: 850 });
    expect(state.muted).toBe(true);
  });

  it('without a stored start, tracking starts at the earliest record or today', () => {
    const storage = new MemoryStorage({
      [PRAYER_RECORDS_KEY]: JSON.stringify({ '2026-01-05:fajr': record('2026-01-05') }),
      [TRACKING_START_KEY]: '"2027-01-01"', // after today: not accepted
    });
    expect(readRootState(storage, NOW).state.trackingStart).toBe('2026-01-05');
  });

  // key, stored text, what the state holds instead
  it.each([
    [RESPONSES_STORAGE_KEY, '[1,2]', 'responses', {}],
    [RESPONSES_STORAGE_KEY, 'not json', 'responses', {}],
    [LOGS_KEY, '{"0":{"at":1,"prayer":"asr"}}', 'logs', []],
    [
      LOGS_KEY,
      '[{"at":"soon","prayer":"asr"},{"at":3,"prayer":"lunch"},{"at":4,"prayer":"isha","id":"k"}]',
      'logs',
      [{ at: 4, prayer: 'isha', id: 'k' }],
    ],
    [
      MISSED_PRAYERS_KEY,
      '{"today:fajr":{"at":1},"2026-03-01:isha":{"at":2}}',
      'missedMarks',
      { '2026-03-01:isha': { at: 2 } },
    ],
    [TRACKING_START_KEY, '"yesterday"', 'trackingStart', '2026-03-10'],
    [ROUTE_DISTANCE_KEY, '{"distanceMeters":-4}', 'routeAssumptions', { distanceMeters: null }],
  ] as const)('%s holding %s reads as a fallback, is announced once and kept apart', (key, text, field, expected) => {
    const storage = new MemoryStorage({ [key]: text });
    const { state, notice } = readRootState(storage, NOW);
    expect(state[field]).toEqual(expected);
    expect(notice).toBe(UNREADABLE_DATA_TEXT);
    expect(writeRootState(storage, state)).toBe(true);
    const backup = Object.entries(storage.snapshot()).find(([k]) => k.startsWith('salvek.unreadable'));
    expect(backup && JSON.parse(backup[1])).toEqual([text]);
    // Written once, the kept text is not kept again and nothing more is announced.
    expect(readRootState(storage, NOW).notice).toBe('');
  });

  it('a refused configuration is announced, replaced by the default and kept apart at the first write', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: '{"version":1,"city":""}' });
    const { state, notice } = readRootState(storage, NOW);
    expect(notice).not.toBe('');
    expect(state.config).toEqual(copyOfDefaultConfig());
    writeRootState(storage, state);
    expect(JSON.parse(storage.getItem(CONFIG_KEY) as string)).toEqual(copyOfDefaultConfig());
    expect(JSON.parse(storage.getItem(REFUSED_CONFIG_BACKUP_KEY) as string)).toEqual(['{"version":1,"city":""}']);
  });
});

describe('the write sequence', () => {
  const fresh = () => readRootState(new MemoryStorage(), NOW).state;

  it('writes the seven keys in order, the answer log cut to its newest 500 entries', () => {
    const storage = new MemoryStorage();
    const state = fresh();
    state.logs = Array.from({ length: 501 }, (_, i) => ({ id: String(i), at: i, prayer: 'asr' as const }));
    const order: string[] = [];
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      order.push(key);
      setItem(key, value);
    };
    expect(writeRootState(storage, state)).toBe(true);
    expect(order).toEqual([
      CONFIG_KEY,
      RESPONSES_STORAGE_KEY,
      LOGS_KEY,
      PRAYER_RECORDS_KEY,
      MISSED_PRAYERS_KEY,
      TRACKING_START_KEY,
      ROUTE_DISTANCE_KEY,
    ]);
    const logs = JSON.parse(storage.getItem(LOGS_KEY) as string);
    expect(logs).toHaveLength(500);
    expect(logs[0].id).toBe('0');
    expect(storage.getItem(TRACKING_START_KEY)).toBe('"2026-03-10"');
  });

  it('with named fields, writes those keys alone, in the same order', () => {
    const storage = new MemoryStorage();
    const order: string[] = [];
    const setItem = storage.setItem.bind(storage);
    storage.setItem = (key, value) => {
      order.push(key);
      setItem(key, value);
    };
    expect(writeRootState(storage, fresh(), new Set(['trackingStart', 'config'] as const))).toBe(true);
    expect(order).toEqual([CONFIG_KEY, TRACKING_START_KEY]);
  });

  it('the first failing key ends it: earlier keys are written, that key and the later ones keep their texts', () => {
    const storage = new MemoryStorage({ [LOGS_KEY]: '[]', [PRAYER_RECORDS_KEY]: '{}' });
    storage.refusedKeys.add(LOGS_KEY);
    const state = fresh();
    state.responses = { '2026-03-10:asr': { kind: 'going' } };
    state.logs = [{ id: 'n', at: 1, prayer: 'asr' }];
    state.records = { '2026-03-09:fajr': record('2026-03-09') as never };
    expect(writeRootState(storage, state)).toBe(false);
    expect(storage.getItem(RESPONSES_STORAGE_KEY)).toBe('{"2026-03-10:asr":{"kind":"going"}}');
    expect(storage.getItem(LOGS_KEY)).toBe('[]');
    expect(storage.getItem(PRAYER_RECORDS_KEY)).toBe('{}');
    expect(storage.getItem(ROUTE_DISTANCE_KEY)).toBeNull();
    // A later complete sequence stores everything.
    storage.refusedKeys.clear();
    expect(writeRootState(storage, state)).toBe(true);
    expect(Object.keys(JSON.parse(storage.getItem(PRAYER_RECORDS_KEY) as string))).toEqual(['2026-03-09:fajr']);
  });

  it('keeps nothing apart for values it could read', () => {
    const storage = new MemoryStorage({ [TRACKING_START_KEY]: '"2026-03-01"', [RESPONSES_STORAGE_KEY]: '{}' });
    const state = readRootState(storage, NOW).state;
    state.trackingStart = '2026-03-09';
    writeRootState(storage, state);
    expect(storage.getItem(UNREADABLE_TRACKING_START_KEY)).toBeNull();
    expect(storage.getItem(UNREADABLE_RESPONSES_KEY)).toBeNull();
    expect(storage.getItem(UNREADABLE_LOGS_KEY)).toBeNull();
  });
});
