// The style sheet's utility layer (Tailwind 3) and vendor prefixes for the page engine (Chromium 102).
import { fileURLToPath } from 'node:url';

export default {
  plugins: {
    tailwindcss: { config: fileURLToPath(new URL('./tailwind.config.ts', import.meta.url)) },
    autoprefixer: { overrideBrowserslist: ['chrome 102'] },
  },
};
