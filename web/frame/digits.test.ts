import { describe, expect, it } from 'vitest';
import { westernDigits } from './digits';

describe('westernDigits', () => {
  it.each([
    ['٠١٢٣٤٥٦٧٨٩', '0123456789'],
    ['۰۱۲۳۴۵۶۷۸۹', '0123456789'],
    ['٤٥', '45'],
    ['۴۵', '45'],
    ['٤5۵', '455'],
    // other characters, the Arabic decimal separator among them, stay as they are
    [' -١٢٫٥ دقيقة ', ' -12٫5 دقيقة '],
    ['abc 09', 'abc 09'],
    ['', ''],
  ])('%j reads as %j', (text, expected) => {
    expect(westernDigits(text)).toBe(expected);
  });
});
