import { describe, expect, it, vi } from 'vitest';
import { fontFaceCss } from '../../backgrounds/fonts';
import { dayPageFonts, loadDayPageFonts } from './fonts';

// The page set's @font-face rules as { family, weights } (a range "100 700" as its two ends).
const faces = [...fontFaceCss().matchAll(/font-family:"([^"]+)";font-style:normal;font-weight:(\d+)(?: (\d+))?;/g)].map(
  (m) => ({ family: m[1], low: Number(m[2]), high: Number(m[3] ?? m[2]) }),
);

describe('the day page fonts', () => {
  // A name or weight without a face of its own would load nothing, and the page would go on as before.
  it.each(dayPageFonts)('%s names a face of the page set', (font) => {
    const m = /^(\d+) 1em "?([^"]+)"?$/.exec(font);
    expect(m).not.toBeNull();
    const [weight, family] = [Number(m![1]), m![2]];
    expect(faces.some((f) => f.family === family && f.low <= weight && weight <= f.high)).toBe(true);
  });

  it('asks for every font with an Arabic and a Latin letter, and a failed load stays quiet', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    const load = vi.fn((font: string) =>
      font.includes('Amiri') ? Promise.reject(new DOMException('no', 'NetworkError')) : Promise.resolve([]),
    );
    loadDayPageFonts({ load } as unknown as FontFaceSet);
    await new Promise((r) => setTimeout(r, 0));
    process.off('unhandledRejection', unhandled);
    expect(load.mock.calls).toEqual(dayPageFonts.map((font) => [font, 'بa']));
    expect(unhandled).not.toHaveBeenCalled();
  });
});
