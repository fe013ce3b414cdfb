import { describe, expect, it } from 'vitest';
import { highlightRect, roomForCard, tourCardPosition, unionRect, type Rect } from './steps';

const rect = (left: number, top: number, width: number, height: number): Rect => ({ left, top, width, height });

describe('tourCardPosition', () => {
  it.each([
    ['no target: centred', null, 1200, 800, 300, { left: 425, top: 250, width: 350 }],
    ['no target, tall card: never above 12 px', null, 1200, 800, 900, { left: 425, top: 12, width: 350 }],
    ['narrow window: the width less 24 px', null, 300, 800, 300, { left: 12, top: 250, width: 276 }],
    ['a window narrower than the margins', null, 20, 800, 300, { left: 12, top: 250, width: 0 }],
    ['room on the right', rect(100, 200, 300, 100), 1200, 800, 300, { left: 418, top: 200, width: 350 }],
    ['beside, kept above the bottom', rect(100, 700, 300, 50), 1200, 800, 300, { left: 418, top: 488, width: 350 }],
    ['beside, never above 12 px', rect(100, 2, 300, 50), 1200, 800, 300, { left: 418, top: 12, width: 350 }],
    ['near the right edge: on its left', rect(800, 200, 300, 100), 1200, 800, 300, { left: 432, top: 200, width: 350 }],
    ['neither side: below', rect(100, 100, 1000, 100), 1200, 800, 300, { left: 425, top: 218, width: 350 }],
    ['neither side nor below: above', rect(100, 450, 1000, 300), 1200, 800, 300, { left: 425, top: 132, width: 350 }],
    [
      'no room anywhere: as low as fits, at its left end',
      rect(0, 100, 1200, 600),
      1200,
      800,
      300,
      { left: 12, top: 488, width: 350 },
    ],
    [
      'no room, a target inset: at its left edge',
      rect(180, 90, 990, 700),
      1366,
      768,
      300,
      { left: 180, top: 456, width: 350 },
    ],
    ['below, held inside the window', rect(0, 100, 1100, 50), 1200, 800, 300, { left: 375, top: 168, width: 350 }],
  ])('%s', (_name, target, W, H, h, expected) => {
    expect(tourCardPosition(target, W, H, h)).toEqual(expected);
  });
});

describe('roomForCard', () => {
  const free = { up: -5000, down: 5000, barBottom: 90 };
  it.each([
    ['room below already: no scroll', rect(100, 100, 1000, 100), 1200, 800, 300, free, 0],
    ['room beside: no scroll', rect(100, 300, 300, 100), 1200, 800, 300, free, 0],
    ['a row in the middle: scrolled under a card at the top', rect(180, 322, 990, 92), 1366, 756, 400, free, -108],
    ['a tall card over a row near the top', rect(180, 200, 990, 92), 1366, 756, 500, free, -330],
    ['a target too tall for both: no scroll', rect(180, 90, 990, 500), 1366, 768, 300, free, 0],
    [
      'at the top of the page: the card below, the target up the window',
      rect(180, 299, 1025, 257),
      1366,
      768,
      320,
      { up: 0, down: 600, barBottom: 90 },
      138,
    ],
    [
      'below would put the target under the bar: no scroll',
      rect(180, 299, 1025, 257),
      1366,
      768,
      400,
      { up: 0, down: 600, barBottom: 90 },
      0,
    ],
    ['the page cannot scroll at all', rect(180, 322, 990, 92), 1366, 756, 400, { up: 0, down: 0, barBottom: 90 }, 0],
  ])('%s', (_name, target, W, H, h, room, expected) => {
    expect(roomForCard(target, W, H, h, room)).toBe(expected);
  });
});

// A target too tall for the card beside, above or below it, with a part that must stay clear: the timing
// card (its route preview near its bottom) in a 1366 x 768 window.
describe('a part kept clear', () => {
  const card = rect(161, 107, 1044, 554);
  const route = rect(186, 432, 994, 162);
  const free = { up: -5000, down: 5000, barBottom: 70 };
  it.each([
    ['room below the part: at the window foot, over the target', card, route, 120, { left: 161, top: 636, width: 350 }],
    ['no room below it: just above it', card, route, 249, { left: 161, top: 165, width: 350 }],
    [
      'room on neither side: as low as fits',
      rect(161, 20, 1044, 740),
      rect(186, 60, 994, 600),
      249,
      {
        left: 161,
        top: 507,
        width: 350,
      },
    ],
  ])('%s', (_name, target, clear, h, expected) => {
    expect(tourCardPosition(target, 1366, 768, h, clear)).toEqual(expected);
  });

  it.each([
    ['scrolled by whole pixels until the card fits below it', rect(186, 432.4, 994, 162), 249, free, 106],
    ['the page at its end: above it when it fits there', route, 249, { ...free, down: 0 }, 0],
    [
      'below would put the part under the bar: above it, on a scroll up',
      rect(186, 150, 994, 162),
      500,
      { ...free, barBottom: 90 },
      -380,
    ],
    ['a part too tall for the card: no scroll', rect(186, 120, 994, 500), 249, free, 0],
  ])('%s', (_name, clear, h, room, expected) => {
    expect(roomForCard(card, 1366, 768, h, room, clear)).toBe(expected);
  });

  it('a whole target that fits once scrolled is still kept clear whole', () => {
    const startup = rect(161, 299, 1044, 257);
    const battery = rect(186, 470, 994, 70);
    expect(roomForCard(startup, 1366, 768, 344, { up: 0, down: 600, barBottom: 70 }, battery)).toBe(162);
  });

  it('the box around the parts that show', () => {
    expect(unionRect([rect(10, 20, 30, 40), rect(0, 100, 5, 5), rect(500, 0, 0, 0)])).toEqual(rect(0, 20, 40, 85));
    expect(unionRect([rect(1, 1, 0, 4)])).toBeNull();
  });
});

describe('highlightRect', () => {
  it.each([
    ['grown by 6 px', rect(100, 100, 50, 20), rect(94, 94, 62, 32)],
    ['clipped to the window less 6 px', rect(-50, 780, 2000, 100), rect(6, 774, 1188, 20)],
    ['out of view: none', rect(100, 900, 50, 20), null],
    ['empty after clipping: none', rect(1300, 100, 50, 20), null],
  ])('%s', (_name, box, expected) => {
    expect(highlightRect(box, 1200, 800)).toEqual(expected);
  });
});
