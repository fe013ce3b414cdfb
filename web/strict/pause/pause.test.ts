import { describe, expect, it } from 'vitest';
import { pauseRemaining, pauseScale, readPauseStatus, restorablePosition, restorableSize } from './pause';

describe('pause window rules', () => {
  it('counts to the earlier of the unlock end and the final-focus end', () => {
    expect(pauseRemaining({ active: true, endMs: 900, pauseUntilMs: 1000 }, 100)).toBe(800);
    expect(pauseRemaining({ active: true, endMs: 2000, pauseUntilMs: 1000 }, 100)).toBe(900);
  });

  it.each([
    [
      { active: true, endMs: 1, pauseUntilMs: 2 },
      { active: true, endMs: 1, pauseUntilMs: 2 },
    ],
    [{ active: 'yes', endMs: 1, pauseUntilMs: 2 }, null],
    [{ active: false, endMs: 1 }, null],
    [null, null],
  ])('reads the status %j', (value, expected) => {
    expect(readPauseStatus(value)).toEqual(expected);
  });

  it.each([
    [294, 76, 1],
    [0, 0, 1],
    [100, 40, 0.82],
    [2000, 1000, 2],
    [576, 76, (76 - 12) / 58],
    [438, 134, (438 - 12) / 282],
  ])('scale of %d x %d', (w, h, scale) => {
    expect(pauseScale(w, h)).toBeCloseTo(scale, 10);
  });

  it.each([
    [{ width: 240, height: 72 }, true],
    [{ width: 2160, height: 660 }, true],
    [{ width: 239, height: 100 }, false],
    [{ width: 300, height: 661 }, false],
    [{ width: '300', height: 100 }, false],
    [[300, 100], false],
  ])('size %j restorable: %s', (value, ok) => {
    expect(restorableSize(value) !== null).toBe(ok);
  });

  const monitors = [
    { position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } },
    { position: { x: 1920, y: 0 }, size: { width: 1280, height: 1024 } },
  ];
  const size = { width: 300, height: 80 };
  it.each([
    [{ x: 1620, y: 1000 }, true],
    [{ x: 1621, y: 1000 }, false],
    [{ x: 1900, y: 10 }, false],
    [{ x: 2000, y: 900 }, true],
    [{ x: -1, y: 0 }, false],
    [{ x: 'a', y: 0 }, false],
  ])('position %j restorable: %s', (value, ok) => {
    expect(restorablePosition(value, size, monitors) !== null).toBe(ok);
  });
});
