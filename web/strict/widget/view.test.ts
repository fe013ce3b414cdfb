import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { widgetViewAt, type WidgetView } from './view';

// A preview's start between two seconds, so that the clock's turns are not the wall clock's seconds.
const S = 1_768_471_200_400;
// the ring drawn 38 CSS px wide at scale 1: one arc about 30 device pixels long
const RING_PX = ((2 * Math.PI * 19) / 3 - 2) * (38 / 48);

function viewAt(
  variant: 'ring' | 'classic',
  work: number,
  now: number,
  shown: WidgetView | null = null,
  devicePxPerFill = RING_PX,
) {
  const storage = new MemoryStorage({
    'salvek.strictPreview': JSON.stringify({
      start: S,
      ready: S + work,
      adhan: S + work + 300_000,
      name: 'تجربة',
      demo: true,
      variant,
    }),
  });
  return widgetViewAt(
    { variant, now, heardTestAt: 0, sizes: { devicePxPerFill, devicePxPerScale: 40 }, storage },
    shown,
  );
}

describe('when a counting widget looks at its view again', () => {
  it.each<[string, 'ring' | 'classic', number, number, number, number?]>([
    ['the next turn of its clock, not the wall clock’s second', 'ring', 600_000, S + 5_300, S + 6_000],
    ['a ring stage between two turns', 'ring', 600_500, S + 200_000, S + 200_167],
    ['the classic urgent look between two turns', 'classic', 240_700, S + 240_700 - 48_500, S + 240_700 - 48_140],
    ['the end of preparation', 'ring', 600_000, S + 900_000 - 300, S + 900_000],
    ['a quarter second while an arc moves a pixel in that time', 'ring', 20_000, S + 1_100, S + 1_250],
    ['a quarter second while the ring’s size is unknown', 'ring', 600_000, S + 5_300, S + 5_500, 0],
  ])('%s', (_name, variant, work, now, expected, px = RING_PX) => {
    expect(viewAt(variant, work, now, null, px).wakeAt).toBe(expected);
  });

  it('a ten-minute ring looks once a second, each time at a turn of its clock', () => {
    let view = viewAt('ring', 600_000, S + 1);
    const looks: number[] = [];
    while (view.wakeAt < S + 10_500) {
      const next = viewAt('ring', 600_000, view.wakeAt);
      expect(next.clock).not.toBe(view.clock);
      looks.push(view.wakeAt - S);
      view = next;
    }
    expect(looks).toEqual([1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10_000]);
  });
});

describe('which arc changes glide', () => {
  it('a step of about a pixel is drawn at once, a jump glides, and an unchanged arc keeps its answer', () => {
    const first = viewAt('ring', 600_000, S + 5_000);
    expect(first.glides).toEqual([true, true, true]);
    // 7 s of 200 move the first arc by about a pixel
    const step = viewAt('ring', 600_000, S + 12_000, first);
    expect(step.fills[0]).toBeGreaterThan(first.fills[0]);
    expect(step.glides).toEqual([false, true, true]);
    // a minute later (a look after a sleep): about 8 pixels
    const jump = viewAt('ring', 600_000, S + 72_000, step);
    expect(jump.glides).toEqual([true, true, true]);
    // preparation fills the empty arcs at once
    const full = viewAt('ring', 600_000, S + 600_000, jump);
    expect(full.fills).toEqual([1, 1, 1]);
    expect(full.glides).toEqual([true, true, true]);
  });

  it('glides every change while the ring’s size is unknown', () => {
    const first = viewAt('ring', 600_000, S + 5_000, null, 0);
    expect(viewAt('ring', 600_000, S + 6_000, first, 0).glides).toEqual([true, true, true]);
  });
});
