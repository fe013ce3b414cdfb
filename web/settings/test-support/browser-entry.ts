// The settings page on its own, for the plain-browser tests: the same page and stand-in root as the unit
// tests, inside the page host's container classes, under the built style sheet.
import { PAGE_HOST_CLASSES } from '../../app/page-host/PageHost';
import { mountSettings } from './harness';

declare global {
  interface Window {
    mountSettingsPage: typeof mountSettings;
  }
}

window.mountSettingsPage = (overrides) => {
  const page = mountSettings(overrides);
  page.root.className = PAGE_HOST_CLASSES;
  page.root.dir = 'rtl';
  return page;
};
