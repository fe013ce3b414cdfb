// The static media of the page set: brand images as plain outline drawings, the audio files in their
// stated formats and lengths.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const media = (path: string) => readFileSync(new URL(`./media/${path}`, import.meta.url));

// path, view box, title number
const brand: [string, string, number][] = [
  ['salvek-mark.svg', '0 0 551.158 551.158', 2],
  ['Asset-2.svg', '0 0 551.158 551.158', 2],
  ['Asset-6.svg', '0 0 536.426 226.758', 6],
  ['salvek-arabic.svg', '0 0 1222.887 551.158', 1],
  ['Asset-1.svg', '0 0 1222.887 551.158', 1],
  ['Asset-3.svg', '0 0 551.158 869.755', 3],
  ['Asset-7.svg', '0 0 804.989 177.637', 7],
  ['Asset-4.svg', '0 0 804.989 836.239', 4],
  ['Asset-5.svg', '0 0 1458.98 551.158', 5],
];

describe('brand images', () => {
  it.each(brand)('%s', (path, viewBox, n) => {
    const svg = media(`brand/${path}`).toString('utf8');
    expect(svg.startsWith('<?xml version="1.0" encoding="UTF-8"?>')).toBe(true);
    const root = /<svg\b[^>]*>/.exec(svg)![0];
    expect(root).toContain(`viewBox="${viewBox}"`);
    expect(root).not.toMatch(/\b(width|height)=/);
    expect(svg).toContain(`<title>Asset ${n}</title>`);
    // outlines only, every fill from a class of the embedded style element
    expect(svg).not.toMatch(/<(text|image|use)\b|\bfill=|href=/);
    expect(svg).toMatch(/<style>[^<]*\.[a-z-]+\{fill:/);
    expect(svg).toMatch(/<path class="[a-z-]+"/);
  });

  it('serves the two pairs of names with the same bytes', () => {
    expect(media('brand/salvek-mark.svg').equals(media('brand/Asset-2.svg'))).toBe(true);
    expect(media('brand/salvek-arabic.svg').equals(media('brand/Asset-1.svg'))).toBe(true);
    expect(media('brand/Asset-3.svg').equals(media('brand/Asset-6.svg'))).toBe(false);
  });
});

// The chunks of a Core Audio Format file, after its 8-byte file header.
function cafChunks(file: Buffer): Map<string, Buffer> {
  expect(file.toString('latin1', 0, 4)).toBe('caff');
  expect(file.readUInt16BE(4)).toBe(1);
  const chunks = new Map<string, Buffer>();
  for (let at = 8; at < file.length;) {
    const type = file.toString('latin1', at, at + 4);
    const size = Number(file.readBigInt64BE(at + 4));
    chunks.set(type, file.subarray(at + 12, at + 12 + size));
    at += 12 + size;
  }
  return chunks;
}

describe('audio', () => {
  it.each([
    ['takbir.caf', 396900, 'chan'],
    ['soft-chime.caf', 56448, 'free'],
  ])('%s is 16-bit little-endian mono PCM at 44,100 Hz, %i frames', (path, frames, extra) => {
    const chunks = cafChunks(media(`audio/${path}`));
    const desc = chunks.get('desc')!;
    expect(desc.readDoubleBE(0)).toBe(44100);
    expect(desc.toString('latin1', 8, 12)).toBe('lpcm');
    expect(desc.readUInt32BE(12)).toBe(2); // little-endian integers
    expect([desc.readUInt32BE(16), desc.readUInt32BE(20), desc.readUInt32BE(24), desc.readUInt32BE(28)]).toEqual([
      2, 1, 1, 16,
    ]);
    expect((chunks.get('data')!.length - 4) / 2).toBe(frames);
    expect(chunks.has(extra)).toBe(true);
    const data = chunks.get('data')!;
    let peak = 0;
    for (let i = 4; i < data.length; i += 2) peak = Math.max(peak, Math.abs(data.readInt16LE(i)));
    expect(peak).toBeGreaterThan(8000); // audible, not silence
  });

  it('has a mono channel layout in the clip and a 3,942-byte free chunk in the chime', () => {
    expect(cafChunks(media('audio/takbir.caf')).get('chan')!.readUInt32BE(0)).toBe((100 << 16) | 1);
    expect(cafChunks(media('audio/soft-chime.caf')).get('free')!.length + 12).toBe(3942);
  });

  it('carries one MPEG-4 audio file of about 223.6 s under both adhan names', () => {
    const file = media('audio/adhan-makkah.m4a');
    expect(file.equals(media('audio/adhan-madinah.m4a'))).toBe(true);
    expect(file.toString('latin1', 4, 12)).toBe('ftypM4A ');
    const mvhd = file.indexOf('mvhd', 0, 'latin1');
    expect(mvhd).toBeGreaterThan(0);
    expect(file[mvhd + 4]).toBe(0); // version 0: 32-bit times
    const scale = file.readUInt32BE(mvhd + 16);
    const duration = file.readUInt32BE(mvhd + 20) / scale;
    expect(duration).toBeGreaterThan(223.5);
    expect(duration).toBeLessThan(223.7);
    expect(file.indexOf('mp4a', 0, 'latin1')).toBeGreaterThan(0);
  });
});
