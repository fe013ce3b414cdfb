// The theme extension of the utility layer: the names the templates use turn into the values they expect,
// and the layer holds only classes that occur in the sources it scans.
import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
import tailwind from 'tailwindcss';
import config from '../tailwind.config';

async function utilities(classes: string): Promise<string> {
  const result = await postcss([
    tailwind({ ...config, content: [{ raw: `<div class="${classes}"></div>`, extension: 'html' }] }),
  ]).process('@tailwind utilities;', { from: undefined });
  return result.css.replace(/\s+/g, ' ');
}

// class, a declaration its rule must hold
const cases: [string, string][] = [
  ['bg-emerald-deep', 'background-color: rgb(16 46 38 / var(--tw-bg-opacity'],
  ['text-amber-warm', 'color: rgb(184 111 24 / var(--tw-text-opacity'],
  ['border-surface-container-highest', 'border-color: rgb(228 226 223 / var(--tw-border-opacity'],
  ['accent-emerald-soft', 'accent-color: #eef5f1'],
  ['bg-primary', 'background-color: rgb(0 25 18'],
  ['text-on-surface-variant', 'color: rgb(65 72 69'],
  ['gap-space-md', 'gap: 0.75rem'],
  ['px-margin', 'padding-left: 1.5rem; padding-right: 1.5rem'],
  ['pt-space-xl', 'padding-top: 1.75rem'],
  ['text-headline-lg', 'font-size: 2rem; line-height: 2.5rem; font-weight: 800'],
  ['text-label-xs', 'font-size: 0.625rem; line-height: 0.75rem; font-weight: 700'],
  ['text-body-md', 'font-size: 0.875rem; line-height: 1.5rem; font-weight: 400'],
  ['font-label-sm', 'font-family: Alexandria, sans-serif'],
  ['font-sans', 'font-family: Alexandria, sans-serif'],
  ['shadow-modal-zen', '0 25px 65px -15px #102e262e, 0 0 0 1px #102e260f'],
  // the generator's own defaults stay: ramps, radii, breakpoints
  ['bg-stone-100', 'background-color: rgb(245 245 244'],
  ['rounded-3xl', 'border-radius: 1.5rem'],
];

describe('theme extension', () => {
  it.each(cases)('%s', async (cls, declaration) => {
    expect(await utilities(cls)).toContain(declaration);
  });

  it('keeps the breakpoints at 640, 768 and 1024 px', async () => {
    const css = await utilities('sm:flex md:flex lg:flex');
    expect(css).toContain('@media (min-width: 640px)');
    expect(css).toContain('@media (min-width: 768px)');
    expect(css).toContain('@media (min-width: 1024px)');
  });
});
