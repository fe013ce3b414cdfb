// Utility layer of the style sheet, with the theme extension the page templates rely on.
import type { Config } from 'tailwindcss';
import plugin from 'tailwindcss/plugin';
import { palette, paletteProperties } from './backgrounds/palette';

// The shadows are the brand colour, see-through.
const brand = palette['emerald-deep'];

export default {
  // Every page source, so the utility layer holds exactly the classes the templates use (tests excluded).
  content: [
    './index.html',
    './**/*.{ts,tsx,html}',
    '!./node_modules/**',
    '!./**/*.test.{ts,tsx}',
    '!./**/*.generated.ts',
  ],
  theme: {
    extend: {
      colors: palette,
      spacing: {
        'space-xs': '0.25rem',
        'space-sm': '0.5rem',
        'space-md': '0.75rem',
        'space-lg': '1.25rem',
        'space-xl': '1.75rem',
        margin: '1.5rem',
      },
      fontSize: {
        'headline-lg': ['2rem', { lineHeight: '2.5rem', fontWeight: '800' }],
        'headline-sm': ['1rem', { lineHeight: '1.5rem', fontWeight: '700' }],
        'body-md': ['0.875rem', { lineHeight: '1.5rem', fontWeight: '400' }],
        'body-sm': ['0.75rem', { lineHeight: '1.25rem', fontWeight: '400' }],
        'label-md': ['0.8125rem', { lineHeight: '1rem', fontWeight: '600' }],
        'label-sm': ['0.6875rem', { lineHeight: '0.875rem', fontWeight: '600' }],
        'label-xs': ['0.625rem', { lineHeight: '0.75rem', fontWeight: '700' }],
      },
      fontFamily: {
        sans: ['Alexandria', 'sans-serif'],
        'body-md': ['Alexandria', 'sans-serif'],
        'body-sm': ['Alexandria', 'sans-serif'],
        'headline-lg': ['Alexandria', 'sans-serif'],
        'headline-sm': ['Alexandria', 'sans-serif'],
        'label-md': ['Alexandria', 'sans-serif'],
        'label-sm': ['Alexandria', 'sans-serif'],
        'label-xs': ['Alexandria', 'sans-serif'],
      },
      boxShadow: {
        'card-zen': `0 2px 8px -2px ${brand}0a, 0 1px 2px #00000005`,
        'modal-zen': `0 25px 65px -15px ${brand}2e, 0 0 0 1px ${brand}0f`,
        'toast-float': `0 20px 40px -10px ${brand}29, 0 0 0 1px ${brand}14`,
      },
    },
  },
  // The palette as custom properties of the document, for the style sheet's own rules.
  plugins: [plugin(({ addBase }) => addBase({ ':root': paletteProperties() }))],
} satisfies Config;
