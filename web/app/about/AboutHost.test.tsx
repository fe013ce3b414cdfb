// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HostRefusal,
  installFakeBridge,
  removeFakeBridge,
  type FakeBridge,
} from '../../frame/test-support/bridge.fake';
import { loadOpenerModule, loadWindowModule } from '../../frame/loaders';
import { isAllowedExternalLink } from '../../frame/links';
import { START_TOUR_EVENT } from '../../settings/page/page';
import AboutHost from './AboutHost';
import { aboutLinks, aboutTexts, feedbackFormAddress, socialPageAddress } from './content';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let root: Root;
let container: HTMLDivElement;
let opener: HTMLButtonElement;

beforeAll(async () => {
  await Promise.all([loadWindowModule(), loadOpenerModule()]);
});

async function mount() {
  container = document.createElement('div');
  opener = document.createElement('button');
  document.body.append(opener, container);
  root = createRoot(container);
  await act(async () => root.render(<AboutHost />));
}

const dialog = () => document.querySelector<HTMLElement>('.salvek-about');
const openByPage = () => act(async () => window.dispatchEvent(new Event('salvek-open-about')));
const key = (k: string, shiftKey = false) =>
  act(async () => {
    (document.activeElement ?? document.body).dispatchEvent(
      new KeyboardEvent('keydown', { key: k, shiftKey, bubbles: true, cancelable: true }),
    );
  });

beforeEach(() => {
  document.documentElement.className = '';
  bridge = installFakeBridge('main');
  for (const name of ['plugin:event|listen', 'plugin:event|unlisten']) bridge.replies.set(name, null);
});

afterEach(() => {
  act(() => root?.unmount());
  document.body.replaceChildren();
  document.body.style.overflow = '';
  removeFakeBridge();
});

describe('opening and closing', () => {
  it('opens from the page event and the host event, focusing the close button', async () => {
    await mount();
    opener.focus();
    await openByPage();
    expect(dialog()?.getAttribute('aria-labelledby')).toBe('salvek-about-title');
    expect(document.activeElement?.classList.contains('salvek-about-close')).toBe(true);
    expect(document.body.style.overflow).toBe('hidden');
    await act(async () => document.querySelector<HTMLElement>('.salvek-about-close')?.click());
    expect(dialog()).toBeNull();
    expect(document.body.style.overflow).toBe('');
    expect(document.activeElement).toBe(opener);

    await act(async () => bridge.deliver('salvek-open-about', null));
    expect(dialog()).not.toBeNull();
  });

  it('never opens over the prayer screen, and closes when it starts', async () => {
    await mount();
    document.documentElement.classList.add('strict-final-active');
    await openByPage();
    await act(async () => bridge.deliver('salvek-open-about', null));
    expect(dialog()).toBeNull();
    document.documentElement.classList.remove('strict-final-active');
    await openByPage();
    expect(dialog()).not.toBeNull();
    await act(async () => window.dispatchEvent(new CustomEvent('salvek-final-blocking', { detail: false })));
    expect(dialog()).not.toBeNull();
    await act(async () => window.dispatchEvent(new CustomEvent('salvek-final-blocking', { detail: true })));
    expect(dialog()).toBeNull();
  });

  it('Escape inside an open disclosure closes the whole dialog; a click on the backdrop too', async () => {
    await mount();
    await openByPage();
    const story = document.querySelector<HTMLDetailsElement>('.salvek-about-story') as HTMLDetailsElement;
    story.open = true;
    story.querySelector('summary')?.focus();
    await key('Escape');
    expect(dialog()).toBeNull();
    await openByPage();
    await act(async () => dialog()?.click());
    expect(dialog()).not.toBeNull();
    await act(async () => document.querySelector<HTMLElement>('.salvek-about-backdrop')?.click());
    expect(dialog()).toBeNull();
  });

  it('Tab wraps, leaving out what closed disclosures hold', async () => {
    await mount();
    await openByPage();
    const close = document.querySelector('.salvek-about-close');
    const sources = document.querySelector('.salvek-about-sources > summary');
    await key('Tab', true);
    expect(document.activeElement).toBe(sources);
    await key('Tab');
    expect(document.activeElement).toBe(close);
    (document.querySelector('.salvek-about-sources') as HTMLDetailsElement).open = true;
    await key('Tab', true);
    expect(document.activeElement?.textContent).toBe(aboutTexts.macLicenceTitle);
  });

  it('the tour button closes the dialog, then asks for the tour', async () => {
    await mount();
    await openByPage();
    const started = vi.fn(() => expect(dialog()).toBeNull());
    window.addEventListener(START_TOUR_EVENT, started);
    await act(async () => document.querySelector<HTMLElement>('.salvek-about-tour')?.click());
    window.removeEventListener(START_TOUR_EVENT, started);
    expect(started).toHaveBeenCalledTimes(1);
  });
});

describe('links', () => {
  it('every address is on the host’s allow-list', () => {
    for (const url of [socialPageAddress, feedbackFormAddress, ...Object.values(aboutLinks)])
      expect(isAllowedExternalLink(url)).toBe(true);
  });

  it('two fast clicks ask the host once; a failure shows the address to copy', async () => {
    let finish: (value: unknown) => void = () => undefined;
    bridge.replies.set('plugin:shell|open', () => {
      throw new HostRefusal('no browser');
    });
    await mount();
    await openByPage();
    const social = document.querySelector<HTMLButtonElement>('.salvek-social-icon') as HTMLButtonElement;
    expect(social.getAttribute('aria-label')).toBe(aboutTexts.social);
    expect(social.dataset.externalUrl).toBe(socialPageAddress);
    const slow = new Promise((resolve) => (finish = resolve));
    const invoke = bridge.invoke.bind(bridge);
    bridge.invoke = async (name, args) => {
      if (name === 'plugin:shell|open') await slow;
      return invoke(name, args);
    };
    await act(async () => {
      social.click();
      social.click();
    });
    await act(async () => finish(null));
    expect(bridge.calls.filter((c) => c.name === 'plugin:shell|open')).toEqual([
      { name: 'plugin:shell|open', args: { url: socialPageAddress } },
    ]);
    const failed = document.querySelector('.salvek-about-link-failed');
    expect(failed?.textContent).toBe(aboutTexts.openFailed + socialPageAddress);
    bridge.replies.set('plugin:shell|open', null);
    await act(async () => social.click());
    expect(document.querySelector('.salvek-about-link-failed')).toBeNull();
  });

  it('in a plain browser the links are ordinary links to a new tab', async () => {
    removeFakeBridge();
    await mount();
    await openByPage();
    const links = [...document.querySelectorAll<HTMLAnchorElement>('.salvek-about a')];
    expect(links.map((a) => a.href)).toEqual([
      socialPageAddress,
      aboutLinks.authorProfile,
      aboutLinks.makerSite,
      aboutLinks.windowsProject,
      aboutLinks.macProject,
    ]);
    for (const a of links) {
      expect(a.target).toBe('_blank');
      expect(a.rel).toBe('noopener noreferrer');
    }
  });
});
