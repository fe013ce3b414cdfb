// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readStoredJson, readStoredJsonOrNull } from './storage';

const FALLBACK = { fallback: true };

describe('stored JSON readers', () => {
  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  // [stored text or undefined for no item, readStoredJson result, readStoredJsonOrNull result]
  const cases: [string, string | undefined, unknown, unknown][] = [
    ['false', 'false', false, false],
    ['zero', '0', 0, 0],
    ['empty string', '""', '', ''],
    ['empty list', '[]', [], []],
    ['object', '{"a":[1,{"b":null}]}', { a: [1, { b: null }] }, { a: [1, { b: null }] }],
    ['JSON null', 'null', FALLBACK, null],
    ['empty item', '', FALLBACK, null],
    ['missing item', undefined, FALLBACK, null],
    ['broken JSON', '{"a":', FALLBACK, null],
    ['plain text', 'hello', FALLBACK, null],
  ];

  it.each(cases)('%s', (_name, stored, expected, expectedOrNull) => {
    if (stored !== undefined) localStorage.setItem('salvek.test', stored);
    expect(readStoredJson('salvek.test', FALLBACK)).toEqual(expected);
    expect(readStoredJsonOrNull('salvek.test')).toEqual(expectedOrNull);
  });

  it('gives the fallback when storage itself cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readStoredJson('salvek.test', FALLBACK)).toBe(FALLBACK);
    expect(readStoredJsonOrNull('salvek.test')).toBeNull();
  });
});
