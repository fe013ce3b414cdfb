// Icons written straight into markup (templates, views) must name one of the known icons: the browser test
// draws exactly that list, and a name the font lacks would show as a word.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { iconNames } from './Icon';

const webRoot = fileURLToPath(new URL('..', import.meta.url));

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (name === 'node_modules') return [];
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(tsx?|html)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

// `<span class="material-symbols-outlined ...">name</span>`, the settings page's
// `icon('name')` and `make('span', 'material-symbols-outlined', 'name')`.
function iconNamesIn(text: string): string[] {
  const forms = [
    /material-symbols-outlined[^>]*>\s*([a-z0-9_]+)\s*</g,
    /\bicon\(\s*'([a-z0-9_]+)'/g,
    /'material-symbols-outlined',\s*'([a-z0-9_]+)'/g,
  ];
  return forms.flatMap((form) => [...text.matchAll(form)].map((m) => m[1]));
}

describe('icon names in the page sources', () => {
  it('finds names in each form', () => {
    expect(
      iconNamesIn(
        '<span class="material-symbols-outlined text-lg">mosque</span> ' +
          "icon('search'), make('span', 'material-symbols-outlined', 'notifications')",
      ),
    ).toEqual(['mosque', 'search', 'notifications']);
  });

  it('uses only names of the icon list', () => {
    const known = new Set<string>(iconNames);
    const unknown = sources(webRoot).flatMap((file) =>
      iconNamesIn(readFileSync(file, 'utf8'))
        .filter((n) => !known.has(n))
        .map((n) => `${relative(webRoot, file)}: ${n}`),
    );
    expect(unknown).toEqual([]);
  });
});

// The build cuts the icon font down to the list it reads from this module's text; a list it reads wrong
// would drop icons from the font.
describe('the icon list as the font build reads it', () => {
  it('is the module list, name for name', async () => {
    const { readIconNames } = await import('./fonts');
    const text = readFileSync(fileURLToPath(new URL('./Icon.tsx', import.meta.url)), 'utf8');
    expect(readIconNames(text)).toEqual([...iconNames]);
  });

  it('refuses a text without the list', async () => {
    const { readIconNames } = await import('./fonts');
    expect(() => readIconNames('export const names = [];')).toThrow(/no iconNames list/);
  });
});
