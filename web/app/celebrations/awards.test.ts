import { describe, expect, it } from 'vitest';
import { newAward, type DayAward } from './awards';

describe('the award to celebrate', () => {
  const map = (...entries: [string, DayAward][]) => new Map(entries);
  it.each([
    ['a day just completed', map(), map(['d1', 'silver']), { date: 'd1', award: 'silver' }],
    ['silver turned gold', map(['d1', 'silver']), map(['d1', 'gold']), { date: 'd1', award: 'gold' }],
    ['gold turned silver', map(['d1', 'gold']), map(['d1', 'silver']), { date: 'd1', award: 'silver' }],
    ['a lost award', map(['d1', 'gold']), map(), null],
    ['a lost award beside an unchanged one', map(['d1', 'gold'], ['d2', 'silver']), map(['d2', 'silver']), null],
    ['nothing changed', map(['d1', 'gold']), map(['d1', 'gold']), null],
    [
      'two changes: the first date of the new map',
      map(['d1', 'silver']),
      map(['d2', 'silver'], ['d1', 'gold']),
      { date: 'd2', award: 'silver' },
    ],
  ])('%s', (_name, before, after, expected) => {
    expect(newAward(before, after)).toEqual(expected);
  });
});
