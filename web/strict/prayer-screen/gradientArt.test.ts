import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { GRADIENT_LAYER_KEYFRAMES, GRADIENT_SIZE } from './drift';
import {
  GRADIENT_LOOKS,
  gradientArtSize,
  gradientBase,
  gradientCss,
  linearGradientLine,
  paintGradientLook,
} from './gradientArt';

const css = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '../../backgrounds/styles/prayer-screen.css'),
  'utf8',
).replace(/\s+/g, ' ');

describe('the light looks drawn once', () => {
  it('draws what the card’s own background lists, for every light look', () => {
    for (const [look, layers] of Object.entries(GRADIENT_LOOKS)) {
      const rule = new RegExp(`#strictFinalCard\\[data-background='${look}'\\] \\{ background: ([^;]*);`).exec(css);
      expect(rule?.[1], look).toBe(gradientCss(layers));
    }
  });

  it('puts a plain colour of the look under its picture, and nothing for a look that is not a light one', () => {
    expect([gradientBase('sage'), gradientBase('cream'), gradientBase('aurora18'), gradientBase('toString')]).toEqual([
      '#faf8f5',
      '#f6f0e6',
      '',
      '',
    ]);
  });

  it('lays the gradient line as CSS does: through the centre, long enough to reach the corners', () => {
    const cases: [number, number, number, number[]][] = [
      [90, 200, 100, [0, 50, 200, 50]],
      [180, 200, 100, [100, 0, 100, 100]],
      [0, 200, 100, [100, 100, 100, 0]],
      // 135deg on 200 by 100: half its length is (200 + 100) / 2 times sin 45°.
      [135, 200, 100, [25, -25, 175, 125]],
    ];
    for (const [angle, w, h, [x0, y0, x1, y1]] of cases) {
      const line = linearGradientLine(angle, w, h);
      expect(line.x0).toBeCloseTo(x0, 6);
      expect(line.y0).toBeCloseTo(y0, 6);
      expect(line.x1).toBeCloseTo(x1, 6);
      expect(line.y1).toBeCloseTo(y1, 6);
    }
  });

  it('paints the bottom layer first and fades the radial to its own colour at no alpha', () => {
    const calls: string[] = [];
    const gradient = (name: string) => ({
      addColorStop: (at: number, colour: string) => calls.push(`${name} stop ${at} ${colour}`),
    });
    const context = {
      createLinearGradient: (...a: number[]) => (
        calls.push(`linear ${a.map((v) => v.toFixed(1)).join(' ')}`),
        gradient('linear')
      ),
      createRadialGradient: (...a: number[]) => (
        calls.push(`radial ${a.map((v) => v.toFixed(1)).join(' ')}`),
        gradient('radial')
      ),
      fillRect: (...a: number[]) => calls.push(`fill ${a.join(' ')}`),
      fillStyle: null as unknown,
    } as unknown as CanvasRenderingContext2D;
    paintGradientLook(context, GRADIENT_LOOKS.cream, 200, 100);
    expect(calls).toEqual([
      'linear 25.0 -25.0 175.0 125.0',
      'linear stop 0 #fffdf9',
      'linear stop 1 #f6f0e6',
      'fill 0 0 200 100',
      // circle at the top right corner, out to the farthest corner
      `radial 200.0 0.0 0.0 200.0 0.0 ${Math.hypot(200, 100).toFixed(1)}`,
      'radial stop 0 #eee8dc55',
      'radial stop 0.7 #eee8dc00',
      'fill 0 0 200 100',
    ]);
  });

  it('holds the 180 % box at a quarter of the device pixels a side, and moves it as the background moves', () => {
    expect(gradientArtSize({ width: 1920, height: 1080, ratio: 1 })).toEqual({ width: 864, height: 486 });
    expect(gradientArtSize({ width: 2560, height: 1440, ratio: 1.5 })).toEqual({ width: 1728, height: 972 });
    // The layer's end: its own box moved back by 80 % of the window, as background-position 100 % 100 %.
    const end = /translate\((-[\d.]+)%, (-[\d.]+)%\)/.exec(String(GRADIENT_LAYER_KEYFRAMES[1].transform));
    expect(Number(end?.[1]) * GRADIENT_SIZE).toBeCloseTo(-(GRADIENT_SIZE - 1) * 100, 6);
    expect(Number(end?.[2]) * GRADIENT_SIZE).toBeCloseTo(-(GRADIENT_SIZE - 1) * 100, 6);
    expect(GRADIENT_LAYER_KEYFRAMES[0].transform).toBe('translate(0%, 0%)');
  });
});
