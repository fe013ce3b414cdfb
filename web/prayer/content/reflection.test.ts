import { beforeEach, describe, expect, it } from 'vitest';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { contentLibraryKey } from './library';
import { builtInReflections } from './builtins';
import {
  dailyReflectionKey,
  forgetReflectionPicks,
  OWN_SOURCE_TEXT,
  pickDailyId,
  reflectionOfDay,
  reflectionPlaceholder,
} from './reflection';

const DAY_MS = 86_400_000;
const NOON = Date.UTC(2026, 3, 1, 12);
const config = { timeZone: 'UTC', reflectionKind: 'mixed', varyBackgrounds: true };
let storage: MemoryStorage;
// A random source that walks through [0, 1) so that consecutive picks differ when they may.
let seed = 0;
const random = () => ((seed = (seed + 0.37) % 1), seed);
const of = (now: number, c: object = config, force = false) =>
  reflectionOfDay(now, { ...config, ...c }, force, { storage, random });

beforeEach(() => {
  storage = new MemoryStorage();
  forgetReflectionPicks();
});

describe('the built-in reflections', () => {
  it('number their ids from 0 but skip 14', () => {
    expect(builtInReflections).toHaveLength(16);
    expect(builtInReflections.map((r) => r.id)).not.toContain('reflection:14');
    expect(builtInReflections.slice(-3).map((r) => r.id)).toEqual(['reflection:13', 'reflection:15', 'reflection:16']);
  });
});

describe('reflectionOfDay', () => {
  it('keeps one text for the local day and changes it the next day', () => {
    const first = of(NOON);
    expect(of(NOON + 3 * 3_600_000).id).toBe(first.id);
    expect(of(NOON + DAY_MS).id).not.toBe(first.id);
  });

  it('follows the configured zone across midnight', () => {
    const first = of(Date.UTC(2026, 3, 1, 22, 30), { timeZone: 'Asia/Tokyo' }); // already 2 April there
    expect(JSON.parse(storage.getItem(dailyReflectionKey('mixed')) as string).day).toBe('2026-04-02');
    expect(of(Date.UTC(2026, 3, 2, 10), { timeZone: 'Asia/Tokyo' }).id).toBe(first.id);
  });

  it('with a single enabled text shows it every day', () => {
    const hidden = builtInReflections.map((r) => r.id).filter((id) => id !== 'reflection:3');
    storage.setItem(contentLibraryKey('reflection'), JSON.stringify({ disabled: hidden, custom: [] }));
    for (let d = 0; d < 3; d += 1) expect(of(NOON + d * DAY_MS).id).toBe('reflection:3');
  });

  it('force picks another text and keeps it for the rest of the day', () => {
    const first = of(NOON);
    const forced = of(NOON, {}, true);
    expect(forced.id).not.toBe(first.id);
    expect(of(NOON + 1000).id).toBe(forced.id);
  });

  it('keeps the picks of each kind apart and completes each item', () => {
    const verse = of(NOON, { reflectionKind: 'verse' });
    const thought = of(NOON, { reflectionKind: 'thought' });
    expect(verse.kind).toBe('verse');
    expect(thought.kind).toBe('thought');
    expect(of(NOON, { reflectionKind: 'verse' }).id).toBe(verse.id);
    expect(storage.getItem(dailyReflectionKey('mixed'))).toBeNull();
  });

  it('a user’s thought without a source shows "من إضافاتك"; everything hidden shows the placeholder', () => {
    const all = builtInReflections.map((r) => r.id);
    storage.setItem(
      contentLibraryKey('reflection'),
      JSON.stringify({ disabled: all, custom: [{ id: 'custom:1', group: 'thought', text: 'نص خاص' }] }),
    );
    expect(of(NOON, { reflectionKind: 'thought' })).toMatchObject({
      id: 'custom:1',
      source: OWN_SOURCE_TEXT,
      note: '',
    });
    expect(of(NOON, { reflectionKind: 'verse' })).toMatchObject({ ...reflectionPlaceholder });
  });

  it('cycles the theme through 0, 1 and 2 with the date, and keeps 0 when backgrounds do not vary', () => {
    const themes = [0, 1, 2, 3].map((d) => of(NOON + d * DAY_MS).theme);
    expect(new Set(themes.slice(0, 3))).toEqual(new Set([0, 1, 2]));
    expect(themes[3]).toBe(themes[0]);
    expect(of(NOON, { varyBackgrounds: false }).theme).toBe(0);
  });
});

describe('pickDailyId', () => {
  it('never repeats the last pick while another id exists, and has nothing for no ids', () => {
    expect(pickDailyId([], '2026-04-01', 'mixed', false, { storage })).toBeUndefined();
    let last = pickDailyId(['a', 'b'], '2026-04-01', 'mixed', false, { storage, random: () => 0 });
    for (let d = 2; d < 6; d += 1) {
      const next = pickDailyId(['a', 'b'], `2026-04-0${d}`, 'mixed', false, { storage, random: () => 0 });
      expect(next).not.toBe(last);
      last = next;
    }
  });

  it('an unreadable stored pick counts as none', () => {
    storage.setItem(dailyReflectionKey('mixed'), '{"day":5,"id":"a"}');
    expect(pickDailyId(['a'], '2026-04-01', 'mixed', false, { storage })).toBe('a');
  });

  it('a pick whose write failed holds in memory and wins over an older stored pick', () => {
    storage.setItem(dailyReflectionKey('mixed'), JSON.stringify({ day: '2026-03-31', id: 'a' }));
    storage.refusedKeys.add(dailyReflectionKey('mixed'));
    const picked = pickDailyId(['a', 'b', 'c'], '2026-04-01', 'mixed', false, { storage, random });
    expect(picked).not.toBe('a');
    for (let i = 0; i < 5; i += 1) {
      expect(pickDailyId(['a', 'b', 'c'], '2026-04-01', 'mixed', false, { storage, random })).toBe(picked);
    }
  });
});
