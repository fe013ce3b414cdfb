#!/usr/bin/env node
// Draws the seven built-in background pictures at build time: each is painted on an opaque 1920 x 1080
// canvas in Debian's headless chromium and encoded there as lossy WebP, with a copy of 480 x 270 for the
// settings' swatches (`<id>-swatch.webp`: a swatch of the full picture would hold 8 MiB of decoded pixels
// for a box of about 173 x 70). The files land beside this script (not committed); the library imports them
// as data URIs. A run whose drawings and outputs are unchanged does nothing.
//
//   node web/backgrounds/pictures/draw.mjs
/* global document, OffscreenCanvas -- `paint` and the drawing loop run inside the page */
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const require = createRequire(new URL('../../package.json', import.meta.url));

export const pictureIds = ['aurora18', 'soft8', 'arch16', 'horizon17', 'steps19', 'sunrise', 'aurora'];

// Runs in the page: paints picture `id` on the 2D context `g` (1920 x 1080).
function paint(g, id) {
  const W = 1920;
  const H = 1080;
  // A repeatable sequence, so a build draws the same pictures every time.
  let seed = 1;
  for (const ch of id) seed = (seed * 31 + ch.charCodeAt(0)) >>> 0;
  const rnd = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 2 ** 32;
  };
  const fill = (style) => {
    g.fillStyle = style;
    g.fillRect(0, 0, W, H);
  };
  const vertical = (stops) => {
    const lg = g.createLinearGradient(0, 0, 0, H);
    for (const [at, colour] of stops) lg.addColorStop(at, colour);
    return lg;
  };
  const glow = (x, y, r, colour) => {
    const rg = g.createRadialGradient(x, y, 0, x, y, r);
    rg.addColorStop(0, colour);
    rg.addColorStop(1, 'rgba(0,0,0,0)');
    g.fillStyle = rg;
    g.fillRect(x - r, y - r, 2 * r, 2 * r);
  };
  // Aurora curtains: vertical light falling from a V-shaped lower edge that dips towards the centre.
  const curtains = (rgb, strength, layers) => {
    // Drawn sharp on a layer of their own, then blurred once onto the picture.
    const layer = new OffscreenCanvas(W, H);
    const c = layer.getContext('2d');
    for (let k = 0; k < layers; k++) {
      const base = 300 + k * 70 + rnd() * 40;
      const dip = 330 + rnd() * 120;
      const height = 260 + rnd() * 180;
      const phase = rnd() * Math.PI * 2;
      for (let x = -40; x < W + 40; x += 4) {
        const edge = base + dip * (1 - Math.abs(x - W / 2) / (W / 2)) + 26 * Math.sin(x / 110 + phase);
        const flicker = 0.55 + 0.45 * Math.sin(x / 37 + phase * 3) * Math.sin(x / 13 + k);
        const lg = c.createLinearGradient(0, edge - height, 0, edge);
        lg.addColorStop(0, `rgba(${rgb},0)`);
        lg.addColorStop(0.85, `rgba(${rgb},${(strength * flicker).toFixed(3)})`);
        lg.addColorStop(1, `rgba(${rgb},0)`);
        c.fillStyle = lg;
        c.fillRect(x, edge - height, 4, height);
      }
    }
    g.save();
    g.globalCompositeOperation = 'lighter';
    g.filter = 'blur(14px)';
    g.drawImage(layer, 0, 0);
    g.restore();
  };
  // A light film grain, as a photograph has.
  const grain = (amount) => {
    const img = g.getImageData(0, 0, W, H);
    const d = img.data;
    for (let i = 0; i < d.length; i += 4) {
      const n = (rnd() - 0.5) * amount;
      d[i] += n;
      d[i + 1] += n;
      d[i + 2] += n;
    }
    g.putImageData(img, 0, 0);
  };

  switch (id) {
    case 'aurora18':
      fill(
        vertical([
          [0, '#0b241d'],
          [0.55, '#0f2e25'],
          [1, '#123429'],
        ]),
      );
      curtains('150,225,180', 0.2, 5);
      glow(W / 2, H * 0.72, 520, 'rgba(120,200,160,0.12)');
      break;
    case 'aurora':
      fill(
        vertical([
          [0, '#10322a'],
          [0.6, '#15392f'],
          [1, '#1a4034'],
        ]),
      );
      curtains('190,245,210', 0.26, 6);
      glow(W / 2, H * 0.7, 640, 'rgba(170,235,200,0.16)');
      break;
    case 'soft8': {
      fill('#d3dfe0');
      const band = g.createLinearGradient(0, H, W, 0);
      band.addColorStop(0, 'rgba(226,236,180,0)');
      band.addColorStop(0.35, 'rgba(226,236,180,0.35)');
      band.addColorStop(0.5, 'rgba(234,242,186,0.9)');
      band.addColorStop(0.65, 'rgba(226,236,180,0.35)');
      band.addColorStop(1, 'rgba(226,236,180,0)');
      fill(band);
      glow(W * 0.25, H * 0.2, 700, 'rgba(255,255,255,0.18)');
      break;
    }
    case 'arch16': {
      fill('#faf8f4');
      g.save();
      g.filter = 'blur(22px)';
      const ring = g.createRadialGradient(W / 2, H + 40, 330, W / 2, H + 40, 700);
      ring.addColorStop(0, 'rgba(200,146,90,0)');
      ring.addColorStop(0.12, 'rgba(196,138,80,0.9)');
      ring.addColorStop(0.55, 'rgba(214,166,112,0.85)');
      ring.addColorStop(0.85, 'rgba(232,200,160,0.45)');
      ring.addColorStop(1, 'rgba(250,248,244,0)');
      g.fillStyle = ring;
      g.beginPath();
      g.arc(W / 2, H + 40, 700, Math.PI, 2 * Math.PI);
      g.fill();
      g.restore();
      break;
    }
    case 'horizon17':
      fill(
        vertical([
          [0, '#0c2b24'],
          [0.3, '#0f332b'],
          [0.44, '#3f4a2e'],
          [0.5, '#c98a3f'],
          [0.55, '#e6a65a'],
          [0.62, '#eec48f'],
          [0.8, '#f5e2cc'],
          [1, '#f7e8d6'],
        ]),
      );
      glow(W / 2, H * 0.52, 760, 'rgba(255,196,120,0.28)');
      grain(9);
      break;
    case 'steps19': {
      fill(
        vertical([
          [0, '#0b2620'],
          [1, '#12362c'],
        ]),
      );
      glow(W / 2, H, 760, 'rgba(232,206,160,0.22)');
      const layer = new OffscreenCanvas(W, H);
      const c = layer.getContext('2d');
      const steps = 7;
      for (let s = 0; s < steps; s++) {
        const w = 1180 - s * 150;
        const h = 74;
        const y = H - (s + 1) * h;
        const t = s / (steps - 1);
        const lg = c.createLinearGradient(0, y, 0, y + h);
        lg.addColorStop(
          0,
          `rgba(${Math.round(246 - 40 * (1 - t))},${Math.round(232 - 52 * (1 - t))},${Math.round(204 - 70 * (1 - t))},0.95)`,
        );
        lg.addColorStop(
          1,
          `rgba(${Math.round(214 - 30 * (1 - t))},${Math.round(184 - 40 * (1 - t))},${Math.round(140 - 40 * (1 - t))},0.9)`,
        );
        c.fillStyle = lg;
        c.fillRect(W / 2 - w / 2, y, w, h - 4);
      }
      g.save();
      g.filter = 'blur(3px)';
      g.drawImage(layer, 0, 0);
      g.restore();
      break;
    }
    case 'sunrise':
      fill(
        vertical([
          [0, '#18362e'],
          [0.35, '#4f6a60'],
          [0.62, '#a9b7a8'],
          [0.85, '#e7ece0'],
          [1, '#fbfcf7'],
        ]),
      );
      glow(W / 2, H * 0.95, 900, 'rgba(255,250,230,0.25)');
      grain(4);
      break;
  }
}

// The engine wraps its lossy image in an extended file with a colour profile; the pictures are plain sRGB, so
// they keep only the one lossy image chunk in a simple file.
export function simpleWebp(file) {
  if (file.toString('latin1', 0, 4) !== 'RIFF' || file.toString('latin1', 8, 12) !== 'WEBP')
    throw new Error('not a WebP file');
  for (let at = 12; at + 8 <= file.length;) {
    const type = file.toString('latin1', at, at + 4);
    const size = file.readUInt32LE(at + 4);
    if (type === 'VP8 ') {
      const chunk = file.subarray(at, at + 8 + size + (size & 1));
      const head = Buffer.alloc(12);
      head.write('RIFF', 0, 'latin1');
      head.writeUInt32LE(4 + chunk.length, 4);
      head.write('WEBP', 8, 'latin1');
      return Buffer.concat([head, chunk]);
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no lossy image chunk');
}

// A digest of what the pictures are made from: this script and the quality.
const QUALITY = 0.86;
const stamp = createHash('sha256')
  .update(readFileSync(fileURLToPath(import.meta.url)))
  .digest('hex');
const stampFile = `${here}.stamp`;

const SWATCH_SIZE = Object.freeze([480, 270]);

export async function drawPictures({ force = false } = {}) {
  const names = pictureIds.flatMap((id) => [id, `${id}-swatch`]);
  const outputs = names.map((name) => `${here}${name}.webp`);
  if (
    !force &&
    outputs.every((f) => existsSync(f)) &&
    existsSync(stampFile) &&
    readFileSync(stampFile, 'utf8') === stamp
  )
    return false;
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--headless'],
  });
  try {
    const page = await browser.newPage();
    const pictures = await page.evaluate(
      async ({ source, ids, quality, swatch }) => {
        const draw = new Function(`return ${source}`)();
        const out = {};
        for (const id of ids) {
          const canvas = document.createElement('canvas');
          canvas.width = 1920;
          canvas.height = 1080;
          draw(canvas.getContext('2d', { alpha: false }), id);
          out[id] = canvas.toDataURL('image/webp', quality);
          const small = document.createElement('canvas');
          [small.width, small.height] = swatch;
          const g = small.getContext('2d', { alpha: false });
          g.imageSmoothingQuality = 'high';
          g.drawImage(canvas, 0, 0, small.width, small.height);
          out[`${id}-swatch`] = small.toDataURL('image/webp', quality);
        }
        return out;
      },
      { source: paint.toString(), ids: pictureIds, quality: QUALITY, swatch: SWATCH_SIZE },
    );
    names.forEach((name, i) => {
      const uri = pictures[name];
      if (!uri.startsWith('data:image/webp;base64,')) throw new Error(`the engine did not encode ${name} as WebP`);
      writeFileSync(outputs[i], simpleWebp(Buffer.from(uri.slice(23), 'base64')));
    });
    writeFileSync(stampFile, stamp);
    return true;
  } finally {
    await browser.close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  await drawPictures({ force: process.argv.includes('--force') });
}
