/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { pageFonts } from './backgrounds/fonts.ts';
import identity from '../config/identity.json' with { type: 'json' };

const here = fileURLToPath(new URL('.', import.meta.url));

// The page's title is the program's name from the identity file.
const identityTitle = {
  name: 'identity-title',
  transformIndexHtml: (html: string) => html.replace('%ARABIC_NAME%', identity.arabicName),
};

// The page set is built into ../dist and embedded into the host executable.
// The web engine is Chromium 102, so both the script and the CSS target it.
export default defineConfig({
  root: here,
  // Absolute asset addresses: a page served for an unknown path still finds its script and sheet.
  base: '/',
  // Brand images and audio, copied as they are to the root of the page set.
  publicDir: 'backgrounds/media',
  plugins: [react(), pageFonts(), identityTitle],
  build: {
    outDir: fileURLToPath(new URL('../dist', import.meta.url)),
    emptyOutDir: true,
    target: 'chrome102',
    cssTarget: 'chrome102',
    modulePreload: { polyfill: false },
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**'],
    environment: 'node',
    // The property tables run hundreds of plans; on a loaded two-core machine one file can take several
    // seconds, which is no fault of the code under test.
    testTimeout: 30000,
  },
});
