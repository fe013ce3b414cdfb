// The palette of every page: one name a colour. The utility layer's colour names (tailwind.config.ts) and
// the style sheet's custom properties are these names: `bg-emerald-deep` in a template, and
// `var(--emerald-deep)` (or `rgb(var(--emerald-deep-rgb) / 0.25)` where a rule wants it see-through) in a
// sheet.
export const palette = {
  'emerald-deep': '#102e26',
  'emerald-hover': '#14382e',
  'emerald-850': '#14382e',
  'emerald-soft': '#eef5f1',
  'amber-deep': '#8a4f0d',
  'amber-warm': '#b86f18',
  'amber-soft': '#fbf4e8',
  'stone-muted': '#78716c',
  'stone-charcoal': '#1f2937',
  primary: '#001912',
  'on-primary': '#ffffff',
  'on-surface': '#1b1c1a',
  'on-surface-variant': '#414845',
  background: '#fbf9f6',
  'surface-container-lowest': '#ffffff',
  'surface-container-low': '#f5f3f0',
  'surface-container': '#efeeeb',
  'surface-container-high': '#eae8e5',
  'surface-container-highest': '#e4e2df',
  // the settings page's greens (sage), warm neutrals (sand), browns (clay) and greys (ash), by darkness
  'ash-520': '#857b70',
  'ash-530': '#718176',
  'ash-560': '#65796c',
  'ash-565': '#667b6d',
  'ash-580': '#617365',
  'ash-640': '#52675c',
  'ash-680': '#57534e',
  'ash-750': '#44403c',
  'clay-470': '#b77c56',
  'clay-560': '#b67b28',
  'clay-630': '#80643e',
  'clay-640': '#99561e',
  'clay-710': '#704f22',
  'sage-60': '#edf3ed',
  'sage-65': '#edf4ed',
  'sage-70': '#eef2ec',
  'sage-140': '#dce3d6',
  'sage-160': '#d6ddd1',
  'sage-190': '#c6d8c6',
  'sage-195': '#c9d5c8',
  'sage-200': '#c3d6ca',
  'sage-530': '#638f75',
  'sage-620': '#536f5d',
  'sage-660': '#496653',
  'sage-840': '#173d2e',
  'sand-10': '#fffdf9',
  'sand-20': '#fffdf7',
  'sand-30': '#faf8f5',
  'sand-60': '#f6f2ea',
  'sand-65': '#fbf3e5',
  'sand-80': '#f0ede7',
  'sand-100': '#f3ead9',
  'sand-110': '#ece5d8',
  'sand-120': '#e2e5da',
  'sand-125': '#e7e2d8',
  'sand-130': '#e4e4d8',
  'sand-135': '#e9e1d4',
  'sand-160': '#dedbce',
  'sand-170': '#ddd7c9',
  'sand-190': '#ddd2bf',
  'sand-240': '#e4cba1',
} as const;

export type PaletteName = keyof typeof palette;

// The custom properties of the palette: each colour as it stands, and its red, green and blue channels.
export function paletteProperties(): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, hex] of Object.entries(palette)) {
    out[`--${name}`] = hex;
    const channels = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    out[`--${name}-rgb`] = channels.join(' ');
  }
  return out;
}
