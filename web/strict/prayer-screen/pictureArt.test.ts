import { describe, expect, it } from 'vitest';
import { dataUriBlob } from '../../backgrounds/library';
import { coverCrop, pictureBoxSize } from './pictureArt';

describe('a picture decoded for the screen', () => {
  it('is sized to the picture’s box in device pixels: the window and 12 % on every side', () => {
    expect(
      [
        { width: 1920, height: 1080, ratio: 1 },
        { width: 2560, height: 1440, ratio: 1.5 },
        { width: 1280, height: 900, ratio: 2 },
        { width: 0, height: 0, ratio: 1 },
      ].map(pictureBoxSize),
    ).toEqual([
      { width: 2381, height: 1339 },
      { width: 4762, height: 2678 },
      { width: 3174, height: 2232 },
      { width: 1, height: 1 },
    ]);
  });

  it('keeps the centred part that object-fit: cover shows, never more than the picture', () => {
    const cases: [number, number, { width: number; height: number }, ReturnType<typeof coverCrop>][] = [
      // A 4:3 picture in a wider box: its top and bottom go.
      [1600, 1200, { width: 2381, height: 1339 }, { x: 0, y: 150, width: 1600, height: 900 }],
      // A tall picture in the same box: the same, more of it.
      [600, 1600, { width: 2000, height: 1000 }, { x: 0, y: 650, width: 600, height: 300 }],
      // A wide one in a taller box: its sides go.
      [1600, 400, { width: 1000, height: 1000 }, { x: 600, y: 0, width: 400, height: 400 }],
      // The box's own shape, smaller or larger: all of it.
      [800, 450, { width: 3200, height: 1800 }, { x: 0, y: 0, width: 800, height: 450 }],
    ];
    for (const [w, h, box, crop] of cases) {
      const got = coverCrop(w, h, box);
      expect(
        [got.x, got.y, got.width, got.height].map((v) => Math.round(v)),
        `${w}x${h}`,
      ).toEqual([crop.x, crop.y, crop.width, crop.height]);
      expect(got.width / got.height).toBeCloseTo(box.width / box.height, 6);
    }
  });

  it('reads the stored data URI’s bytes and type, and nothing from text that is not one', async () => {
    const bytes = [0, 1, 127, 128, 254, 255];
    const blob = dataUriBlob(`data:image/jpeg;base64,${btoa(String.fromCharCode(...bytes))}`);
    expect(blob?.type).toBe('image/jpeg');
    expect([...new Uint8Array(await blob!.arrayBuffer())]).toEqual(bytes);
    for (const text of ['data:image/png;base64,%%%', 'data:image/png,plain', 'blob:x', ''])
      expect(dataUriBlob(text), text).toBeNull();
  });
});
