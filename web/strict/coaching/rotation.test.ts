import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import type { CountdownSource } from '../preview';
import { bubbleKeyframes, readCoachingAppearance, readCoachingBubble } from './bubble';
import { contentLibraryKey } from '../../prayer/content/library';
import { defaultCoachingPreferences, type CoachingPreferences } from './preferences';
import { coachingRotationKey, coachingSlotAt, enabledCoachingTexts, pickCoachingText } from './rotation';
import { coachingMessages, twoMinutesText } from './texts';

const MIN = 60_000;
const live: CountdownSource = {
  start: 1_000_000,
  ready: 1_000_000 + 15 * MIN,
  adhan: 1_000_000 + 25 * MIN,
  name: 'العصر',
};
const preview: CountdownSource = { start: 0, ready: 20_000, adhan: 35_000, name: 'تجربة', demo: true };
const prefs = (p: Partial<CoachingPreferences> = {}): CoachingPreferences => ({ ...defaultCoachingPreferences, ...p });

describe('coachingSlotAt', () => {
  it.each<[string, CountdownSource, number, Partial<CoachingPreferences>, string | null, string | null]>([
    ['before the start', live, live.start - 1, {}, null, null],
    ['at the adhan', live, live.adhan, {}, null, null],
    ['coaching off', live, live.start, { enabled: false }, null, null],
    ['start: intention', live, live.start, {}, ':work:0', 'intention'],
    ['3 min: finish', live, live.start + 3 * MIN, {}, ':work:1', 'finish'],
    ['6 min: detach', live, live.start + 6 * MIN, {}, ':work:2', 'detach'],
    ['9 min: move', live, live.start + 9 * MIN, {}, ':work:3', 'move'],
    ['12 min: intention again', live, live.start + 12 * MIN, {}, ':work:4', 'intention'],
    ['13 min: near', live, live.start + 13 * MIN, {}, ':near', 'near'],
    ['just before ready: near', live, live.ready - 1, {}, ':near', 'near'],
    ['ready: prepare', live, live.ready, {}, ':prepare', 'prepare'],
    ['stage mode in the work phase', live, live.start + 13.5 * MIN, { mode: 'stage' }, ':work', 'intention'],
    ['stage mode in preparation', live, live.ready + MIN, { mode: 'stage' }, ':prepare', 'prepare'],
    ['preview: slots every 8 s', preview, 8000, {}, ':work:1', 'finish'],
    ['preview: near in the last 4 s', preview, 16_000, {}, ':near', 'near'],
    ['preview: just before near', preview, 15_999, {}, ':work:1', 'finish'],
  ])('%s', (_name, source, t, p, key, group) => {
    const slot = coachingSlotAt(source, t, prefs(p));
    expect(slot && { key: slot.key.slice(String(source.start).length), group: slot.group }).toEqual(
      key === null ? null : { key, group },
    );
  });

  it('gives a wind-down of two minutes or less no near slot', () => {
    const short = { ...live, ready: live.start + 2 * MIN };
    expect(coachingSlotAt(short, short.ready - 1000, prefs({ interval: 30 }))?.group).toBe('move');
  });

  it('scales a long preview interval as if the wind-down lasted 15 minutes', () => {
    const long = { ...preview, ready: 80_000, adhan: 120_000 };
    // 600 s over 15 minutes is 2/3 of the work; 80 s of work gives 53.3 s slots
    expect(coachingSlotAt(long, 53_000, prefs({ interval: 600 }))?.key).toBe('0:work:0');
    expect(coachingSlotAt(long, 54_000, prefs({ interval: 600 }))?.key).toBe('0:work:1');
  });
});

describe('pickCoachingText', () => {
  const sequence =
    (...values: number[]) =>
    () =>
      values.shift() ?? 0;

  it('never repeats within a countdown and shows nothing once the group is used up', () => {
    const storage = new MemoryStorage();
    const used = new Set<string>();
    const picks = coachingMessages.finish.map(() => pickCoachingText('finish', used, false, Math.random, storage));
    expect(new Set(picks)).toEqual(new Set(coachingMessages.finish));
    expect(pickCoachingText('finish', used, false, Math.random, storage)).toBeNull();
  });

  it('starts a new cycle across countdowns and avoids the last text while another is free', () => {
    const storage = new MemoryStorage({
      [contentLibraryKey('coaching')]: JSON.stringify({
        disabled: coachingMessages.finish.slice(2).map((_, i) => `coach:finish:${i + 2}`),
      }),
    });
    const [a, b] = coachingMessages.finish;
    // every draw asks for the first of the pool; the last text is left out of it
    const first = pickCoachingText('finish', new Set(), false, sequence(0), storage);
    const second = pickCoachingText('finish', new Set(), false, sequence(0), storage);
    const third = pickCoachingText('finish', new Set(), false, sequence(0), storage);
    expect([first, second, third]).toEqual([a, b, a]);
    expect(JSON.parse(storage.getItem(coachingRotationKey('finish', false)) ?? '')).toEqual({ seen: [a], last: a });
    expect(storage.getItem(coachingRotationKey('finish', true))).toBeNull();
  });

  it('drops stale rotation entries, clamps the draw and survives a broken or refused rotation', () => {
    const key = coachingRotationKey('detach', true);
    const storage = new MemoryStorage({
      [key]: JSON.stringify({ seen: ['gone', 4, coachingMessages.detach[0]], last: 7 }),
    });
    const pick = pickCoachingText('detach', new Set(), true, () => 0.9999999, storage);
    expect(pick).toBe(coachingMessages.detach[6]);
    expect(JSON.parse(storage.getItem(key) ?? '')).toEqual({ seen: [coachingMessages.detach[0], pick], last: pick });

    storage.setItem(key, '{broken');
    storage.refusedKeys.add(key);
    expect(pickCoachingText('detach', new Set(), true, () => 0, storage)).toBe(coachingMessages.detach[0]);
  });

  it('leaves the two-minute text out of the near picks and includes the user’s own texts', () => {
    const storage = new MemoryStorage({
      [contentLibraryKey('coaching')]: JSON.stringify({
        disabled: ['coach:near:1', 'coach:near:2', 'coach:near:3'],
        custom: [{ id: 'custom:1', group: 'near', text: 'نص من عندي' }],
      }),
    });
    expect(enabledCoachingTexts('near', storage)).toEqual([twoMinutesText, 'نص من عندي']);
    const used = new Set<string>();
    expect(pickCoachingText('near', used, false, Math.random, storage)).toBe('نص من عندي');
    expect(pickCoachingText('near', used, false, Math.random, storage)).toBeNull();
  });
});

describe('bubble records and appearance', () => {
  it.each([
    ['absent', undefined, null],
    ['no text', { until: 5 }, null],
    ['no end', { text: 'x', until: 'soon' }, null],
    [
      'complete',
      { text: 'x', until: 5, variant: 'ring', start: 2 },
      { text: 'x', until: 5, variant: 'ring', start: 2 },
    ],
  ])('reads a bubble that is %s', (_name, value, expected) => {
    const storage = new MemoryStorage(value === undefined ? {} : { 'salvek.coachingBubble': JSON.stringify(value) });
    expect(readCoachingBubble(storage)).toEqual(expected);
  });

  it.each([
    ['absent', undefined, { shape: 'note', motion: 'side' }],
    ['unreadable', '{', { shape: 'note', motion: 'side' }],
    ['offered values', { shape: 'speech', motion: 'reveal' }, { shape: 'speech', motion: 'reveal' }],
    ['unknown values', { shape: 'toString', motion: 'spin' }, { shape: 'note', motion: 'side' }],
  ])('reads an appearance that is %s', (_name, value, expected) => {
    const text = typeof value === 'string' ? value : JSON.stringify(value);
    const storage = new MemoryStorage(value === undefined ? {} : { 'salvek.coachingAppearance': text });
    expect(readCoachingAppearance(storage)).toEqual(expected);
  });

  it.each([
    ['side', 'above', 'inset(0 0 0 100% round 11px)'],
    ['side', 'below', 'inset(0 0 0 100% round 11px)'],
    ['reveal', 'above', 'inset(100% 0 0 0 round 11px)'],
    ['reveal', 'below', 'inset(0 0 100% 0 round 11px)'],
  ] as const)('opens a %s bubble %s the widget from %s', (motion, side, from) => {
    expect(bubbleKeyframes(motion, side)).toEqual([
      { opacity: 1, clipPath: from },
      { opacity: 1, clipPath: 'inset(0 0 0 0 round 11px)' },
    ]);
  });

  // The last frame stays while the bubble rests: its rounding is the shape's own.
  it.each([
    ['note', 'inset(0 0 0 0 round 12px 12px 3px 12px)'],
    ['strip', 'inset(0 0 0 0 round 0)'],
    ['speech', 'inset(0 0 0 0 round 11px)'],
  ] as const)('rests a %s bubble with the clip %s', (shape, rest) => {
    const [from, to] = bubbleKeyframes('side', 'above', shape);
    expect(to.clipPath).toBe(rest);
    expect(from.clipPath).toBe(rest.replace('inset(0 0 0 0', 'inset(0 0 0 100%'));
  });
});
