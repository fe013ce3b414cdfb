// The page set's fonts: copied from their packages into dist/fonts with their licence texts, and the
// @font-face rules that name them. Alexandria and Amiri come as static per-weight subsets (Arabic and
// Latin); the icon font is Material Symbols Outlined cut down to the icons of the icon list.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

const require = createRequire(import.meta.url);
const packageDir = (name: string) => dirname(require.resolve(`${name}/package.json`));

const alexandriaWeights = [100, 200, 300, 400, 500, 600, 700, 800, 900];
// The subsets the interface needs: Arabic, and Basic Latin with Latin-1 (digits, punctuation, names).
const subsets = {
  arabic:
    'U+0600-06FF,U+0750-077F,U+0870-088E,U+0890-0891,U+0897-08E1,U+08E3-08FF,U+200C-200E,U+2010-2011,U+204F,U+2E41,U+FB50-FDFF,U+FE70-FE74,U+FE76-FEFC',
  latin:
    'U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD',
} as const;

interface FontFile {
  out: string; // path below dist/
  from: string; // file inside a package, or a file made by the build
}

const iconList = fileURLToPath(new URL('./Icon.tsx', import.meta.url));
const subsetScript = fileURLToPath(new URL('../../tools/fonts/subset_icons.py', import.meta.url));

/** The names of the icon list in Icon.tsx, read as text (the build does not run the module). */
export function readIconNames(source: string): string[] {
  const list = /export const iconNames = \[([^\]]*)\] as const/.exec(source);
  if (!list) throw new Error('Icon.tsx: no iconNames list');
  return [...list[1].matchAll(/'([a-z0-9_]+)'/g)].map((m) => m[1]);
}

// The full face holds thousands of icons (4 MB); the pages draw a few dozen. The cut is made once per
// list, script and face (by fontTools, see tools/fonts/subset_icons.py) and kept by their digest.
function iconFontFile(): string {
  const source = join(packageDir('material-symbols'), 'material-symbols-outlined.woff2');
  const names = readIconNames(readFileSync(iconList, 'utf8'));
  const digest = createHash('sha256')
    .update(readFileSync(source))
    .update(readFileSync(subsetScript))
    .update(names.join(','))
    .digest('hex')
    .slice(0, 24);
  const cacheDir = join(packageDir('material-symbols'), '..', '.cache', 'salvek-icon-font');
  const out = join(cacheDir, `${digest}.woff2`);
  if (existsSync(out)) return out;
  mkdirSync(cacheDir, { recursive: true });
  const partial = `${out}.${process.pid}.part`;
  execFileSync('/usr/bin/python3', [subsetScript, source, partial, ...names], { stdio: 'inherit' });
  renameSync(partial, out);
  return out;
}

function fontFiles(): FontFile[] {
  const alexandria = packageDir('@fontsource/alexandria');
  const amiri = packageDir('@fontsource/amiri');
  const symbols = packageDir('material-symbols');
  const files: FontFile[] = [];
  for (const subset of Object.keys(subsets))
    for (const w of alexandriaWeights)
      files.push({
        out: `fonts/Alexandria-${subset}-${w}.woff2`,
        from: join(alexandria, 'files', `alexandria-${subset}-${w}-normal.woff2`),
      });
  for (const subset of Object.keys(subsets))
    files.push({ out: `fonts/Amiri-${subset}.woff2`, from: join(amiri, 'files', `amiri-${subset}-400-normal.woff2`) });
  files.push({ out: 'fonts/MaterialSymbols.woff2', from: iconFontFile() });
  files.push({ out: 'fonts/Alexandria-OFL.txt', from: join(alexandria, 'LICENSE') });
  files.push({ out: 'fonts/Amiri-OFL.txt', from: join(amiri, 'LICENSE') });
  files.push({ out: 'fonts/MaterialSymbols-LICENSE.txt', from: join(symbols, 'LICENSE') });
  return files;
}

export function fontFaceCss(): string {
  const rules: string[] = [];
  for (const [subset, range] of Object.entries(subsets)) {
    for (const w of alexandriaWeights)
      rules.push(
        `@font-face{font-family:"Alexandria";font-style:normal;font-weight:${w};font-display:swap;` +
          `src:url(/fonts/Alexandria-${subset}-${w}.woff2) format("woff2");unicode-range:${range}}`,
      );
    rules.push(
      `@font-face{font-family:"Amiri";font-style:normal;font-weight:400;font-display:swap;` +
        `src:url(/fonts/Amiri-${subset}.woff2) format("woff2");unicode-range:${range}}`,
    );
  }
  rules.push(
    '@font-face{font-family:"Material Symbols Outlined";font-style:normal;font-weight:100 700;' +
      'font-display:block;src:url(/fonts/MaterialSymbols.woff2) format("woff2")}',
  );
  return rules.join('\n');
}

// Emits the font files and puts the @font-face rules at the head of the style sheet (after the build's
// CSS minifier, which would otherwise rewrite the absolute font addresses' resolution).
export function pageFonts(): Plugin {
  return {
    name: 'salvek-page-fonts',
    apply: 'build',
    generateBundle(_options, bundle) {
      for (const f of fontFiles()) this.emitFile({ type: 'asset', fileName: f.out, source: readFileSync(f.from) });
      for (const chunk of Object.values(bundle))
        if (chunk.type === 'asset' && chunk.fileName.endsWith('.css') && typeof chunk.source === 'string')
          chunk.source = `${fontFaceCss()}\n${chunk.source}`;
    },
  };
}
