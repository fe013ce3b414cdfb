// A settings page on a test document, with a stand-in for the main window's root: the draft and the
// saved settings live here, and every setDraft renders again (the page's refresh runs) as the root
// would after its state changed.
import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { cloneJson } from '../../prayer/plain';
import { buildSettingsPage, settingsPageTemplate, type SettingsPageProps } from '../page/page';

export interface SettingsHarness {
  root: HTMLElement;
  props: SettingsPageProps;
  refresh(): void;
  /** Sets a box's text as a user's typing would, with the input event. */
  type(selector: string, text: string): void;
  $<T extends Element = HTMLElement>(selector: string): T;
  saves: number;
  dispose(): void;
}

// The test document lays nothing out; scrolling into view is a no-op there.
if (typeof Element !== 'undefined' && !Element.prototype.scrollIntoView)
  Element.prototype.scrollIntoView = () => undefined;

export function mountSettings(overrides: Partial<SettingsPageProps> = {}): SettingsHarness {
  const root = document.createElement('div');
  root.className = 'stitch';
  root.innerHTML = settingsPageTemplate;
  document.body.appendChild(root);
  const harness = { root, saves: 0 } as unknown as SettingsHarness;
  let refresh: () => void = () => undefined;
  const config = copyOfDefaultConfig();
  harness.props = {
    config,
    draft: cloneJson(config),
    now: Date.UTC(2026, 0, 15, 9, 0),
    storageError: false,
    setDraft(next: AppConfig) {
      harness.props = { ...harness.props, draft: next };
      refresh();
    },
    save() {
      harness.saves += 1;
    },
    ...overrides,
  };
  refresh = buildSettingsPage(root, () => harness.props);
  harness.refresh = () => refresh();
  harness.$ = <T extends Element = HTMLElement>(selector: string) => {
    const found = root.querySelector<T>(selector);
    if (!found) throw new Error(`${selector} is not on the page`);
    return found;
  };
  harness.type = (selector, text) => {
    const input = harness.$<HTMLInputElement>(selector);
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  harness.dispose = () => root.remove();
  refresh();
  return harness;
}
