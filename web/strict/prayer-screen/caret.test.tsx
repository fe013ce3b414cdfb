// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { caretOffset, caretShown } from './caret';

describe('the drawn caret', () => {
  it('shows for a whole second of the clock, then hides for the next, from where it was placed', () => {
    const placed = Date.UTC(2026, 0, 15, 9, 0, 0, 700);
    const cases: [number, boolean][] = [
      [-400, true], // the clock's last tick came before the caret was placed
      [0, true],
      [299, true],
      [300, false], // the next whole second
      [1299, false],
      [1300, true],
      [2300, false],
      [9_300, true],
      [10_300, false],
    ];
    for (const [after, shown] of cases) expect([after, caretShown(placed + after, placed)]).toEqual([after, shown]);
  });

  it('stands where the centred text puts it, from the left in a left-to-right input, from the right in Arabic', () => {
    const width = (text: string) => text.length * 10;
    const cases: [string, number, boolean, number][] = [
      ['', 0, false, 100],
      ['123', 0, false, 85],
      ['123', 3, false, 115],
      ['123', 1, false, 95],
      ['ابc', 0, true, 115],
      ['ابc', 3, true, 85],
      ['ابc', 1, true, 105],
    ];
    for (const [text, at, rtl, left] of cases)
      expect([text, at, caretOffset(text, at, 200, rtl, width)]).toEqual([text, at, left]);
  });
});
