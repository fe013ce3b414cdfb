import { describe, expect, it } from 'vitest';

import { parsePastedCoordinates } from './coordinates';

describe('parsePastedCoordinates', () => {
  it.each([
    ['30.5938, 32.2699', [30.5938, 32.2699]],
    ['30.5938,32.2699', [30.5938, 32.2699]],
    ['  30.5938 32.2699  ', [30.5938, 32.2699]],
    ['٣٠٫٥٩٣٨، ٣٢٫٢٦٩٩', [30.5938, 32.2699]],
    ['۳۰.۵, ۳۲', [30.5, 32]],
    ['\u221233.9; +18.4', [-33.9, 18.4]],
    ['-.5,.25', [-0.5, 0.25]],
    ['89, -180', [89, -180]],
    ['３０, ３２', [30, 32]],
  ])('reads %s', (text, [latitude, longitude]) => {
    expect(parsePastedCoordinates(text)).toEqual({ latitude, longitude });
  });

  it.each([
    '89.5, 32',
    '30, 180.1',
    'https://maps.example.com/@30.59,32.26,15z',
    "30°35'N 32°16'E",
    '30.59 N, 32.26 E',
    '30.5938',
    '30.5938, 32.2699, 5',
    '30., 32',
    '30,,32',
    '',
    '1e1, 2',
  ])('refuses %s', (text) => {
    expect(parsePastedCoordinates(text)).toBeNull();
  });
});
