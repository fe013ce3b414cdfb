// The settings page on its own, for the plain-browser tests: the same page and stand-in root as the unit
// tests, inside the page host's container classes, under the built style sheet.
import { mountSettings } from './harness';

declare global {
  interface Window {
    mountSettingsPage: typeof mountSettings;
  }
}

window.mountSettingsPage = (overrides) => {
  const page = mountSettings(overrides);
  page.root.className =
    'stitch min-h-full bg-[#FAF8F5] text-stone-800 flex flex-col justify-between selection:bg-[#102E26] selection:text-white antialiased relative';
  page.root.dir = 'rtl';
  return page;
};
