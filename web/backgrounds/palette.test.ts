// The palette is the one source of the pages' named colours: the utility layer's colour classes and the
// document's custom properties come from it, and the sheets and templates name its colours instead of
// writing them out.
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import postcss from 'postcss';
import tailwind from 'tailwindcss';
import { describe, expect, it } from 'vitest';
import config from '../tailwind.config';
import { palette } from './palette';

const web = fileURLToPath(new URL('..', import.meta.url));

async function baseLayer(): Promise<string> {
  const result = await postcss([tailwind({ ...config, content: [{ raw: '<div></div>', extension: 'html' }] })]).process(
    '@tailwind base;',
    { from: undefined },
  );
  return result.css;
}

// Every page source but tests, test support, generated files and the palette itself.
function sources(folder = web): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return ['node_modules', 'test-support'].includes(entry.name) ? [] : sources(path);
    const rel = relative(web, path);
    if (!/\.(ts|tsx|css|html)$/.test(rel) || /\.test\.tsx?$|\.generated\.ts$/.test(rel)) return [];
    return rel === 'backgrounds/palette.ts' ? [] : [rel];
  });
}

describe('palette', () => {
  it('puts each colour on the document as it stands and as its channels', async () => {
    const css = (await baseLayer()).replace(/\s+/g, ' ');
    for (const [name, hex] of Object.entries(palette)) expect(css).toContain(`--${name}: ${hex}`);
    expect(css).toContain('--emerald-deep-rgb: 16 46 38');
    expect(css).toContain('--sand-10-rgb: 255 253 249');
  });

  it('is written out nowhere else: no brand colour in the sources, no hex colour in the settings sheet', () => {
    const brand = new RegExp(palette['emerald-deep'].slice(1), 'i');
    const found = sources().filter((rel) => brand.test(readFileSync(join(web, rel), 'utf8')));
    expect(found).toEqual([]);
    const settings = readFileSync(join(web, 'backgrounds/styles/settings.css'), 'utf8');
    expect(settings.match(/#[0-9a-f]{3,8}\b/gi) ?? []).toEqual([]);
  });
});
