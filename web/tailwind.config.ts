// Utility layer of the style sheet, with the theme extension the page templates rely on.
import type { Config } from 'tailwindcss';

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
      colors: {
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
      },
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
        'card-zen': '0 2px 8px -2px #102e260a, 0 1px 2px #00000005',
        'modal-zen': '0 25px 65px -15px #102e262e, 0 0 0 1px #102e260f',
        'toast-float': '0 20px 40px -10px #102e2629, 0 0 0 1px #102e2614',
      },
    },
  },
  plugins: [],
} satisfies Config;
