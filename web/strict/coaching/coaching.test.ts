import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { readCoachingPreferences } from './preferences';
import { coachingGroups, coachingMessageItems, coachingMessages, twoMinutesText } from './texts';

describe('built-in coaching texts', () => {
  it('has the group sizes and makes one item per text, groups in order', () => {
    expect(coachingGroups.map((g) => coachingMessages[g].length)).toEqual([7, 5, 7, 10, 4, 15, 4]);
    expect(coachingMessageItems).toHaveLength(52);
    expect(coachingMessageItems[0]).toEqual({
      id: 'coach:intention:0',
      group: 'intention',
      text: 'استعن بربنا… وخد أول خطوة.',
    });
    expect(coachingMessageItems[51]).toEqual({
      id: 'coach:checkpoint:3',
      group: 'checkpoint',
      text: 'خد أول خطوة… قوم من مكانك.',
    });
    expect(new Set(coachingMessageItems.map((i) => i.id)).size).toBe(52);
    expect(twoMinutesText).toBe('باقي دقيقتين… احفظ اللي في إيدك.');
  });
});

describe('readCoachingPreferences', () => {
  it.each([
    ['absent', null, { enabled: true, mode: 'repeat', interval: 180, duration: 6 }],
    ['unreadable', '{', { enabled: true, mode: 'repeat', interval: 180, duration: 6 }],
    [
      'interval 0, enabled "no"',
      { interval: 0, enabled: 'no' },
      { enabled: true, mode: 'repeat', interval: 180, duration: 6 },
    ],
    [
      'every field valid',
      { enabled: false, mode: 'stage', interval: 900, duration: 4 },
      { enabled: false, mode: 'stage', interval: 900, duration: 4 },
    ],
    [
      'out of range and wrong types',
      { mode: 'Stage', interval: 901, duration: '10' },
      { enabled: true, mode: 'repeat', interval: 180, duration: 6 },
    ],
    [
      'lower bounds, one bad',
      { interval: 30, duration: 3.9 },
      { enabled: true, mode: 'repeat', interval: 30, duration: 6 },
    ],
  ])('%s', (_name, stored, expected) => {
    const storage = new MemoryStorage(
      stored === null
        ? {}
        : { 'salvek.coachingPreferences': typeof stored === 'string' ? stored : JSON.stringify(stored) },
    );
    expect(readCoachingPreferences(storage)).toEqual(expected);
  });
});
