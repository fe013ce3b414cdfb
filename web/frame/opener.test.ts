import { afterEach, describe, expect, it } from 'vitest';
import linkList from '../../config/external-links.json';
import { installFakeBridge, removeFakeBridge } from './test-support/bridge.fake';
import { windowLabels } from './labels';
import { externalLink, externalLinkAddresses, isAllowedExternalLink, type ExternalLinkName } from './links';
import { openExternal, REFUSED_LINK_TEXT } from './opener';
import { isStartAtLoginEnabled } from './autostart';

afterEach(removeFakeBridge);

const NAMES: ExternalLinkName[] = [
  'authorProfile',
  'makerSite',
  'windowsProgramCode',
  'macProgramCode',
  'mapSite',
  'openMeteo',
  'geoNames',
  'ccBy40',
  'feedbackForm',
  'socialPage',
];

describe('external links', () => {
  it('holds the ten configured addresses, each by its name', () => {
    expect(linkList.links.map((l) => l.name)).toEqual(NAMES);
    expect(externalLinkAddresses).toHaveLength(10);
    expect(NAMES.map(externalLink)).toEqual(externalLinkAddresses);
    expect(externalLink('mapSite')).toBe('https://www.google.com/maps');
  });

  it('opens each allowed address through the shell, unchanged', async () => {
    const bridge = installFakeBridge(windowLabels.main);
    bridge.replies.set('plugin:shell|open', null);
    for (const url of externalLinkAddresses) await openExternal(url);
    expect(bridge.calls).toEqual(externalLinkAddresses.map((url) => ({ name: 'plugin:shell|open', args: { url } })));
  });

  it.each([
    'https://www.google.com/maps\n',
    'https://www.google.com/maps/',
    'https://www.google.com/maps?q=1,2',
    'https://www.google.com/Maps',
    'http://www.google.com/maps',
    'https://google.com/maps',
    'https://www.open-meteo.com/',
    'https://open-meteo.com',
    ' https://open-meteo.com/',
    'mailto:feedback@example.com',
  ])('refuses %j without calling the host', async (url) => {
    const bridge = installFakeBridge(windowLabels.main);
    bridge.replies.set('plugin:shell|open', null);
    expect(isAllowedExternalLink(url)).toBe(false);
    await expect(openExternal(url)).rejects.toThrow(REFUSED_LINK_TEXT);
    expect(bridge.calls).toEqual([]);
  });

  it('passes the host refusal on from a widget window', async () => {
    installFakeBridge(windowLabels.ring).replies.set('plugin:shell|open', () => {
      throw new Error('plugin:shell|open not allowed on window ring');
    });
    await expect(openExternal(externalLink('feedbackForm'))).rejects.toThrow(
      'plugin:shell|open not allowed on window ring',
    );
  });
});

describe('start at login query', () => {
  it('reads a boolean and refuses anything else', async () => {
    const bridge = installFakeBridge(windowLabels.main);
    bridge.replies.set('plugin:autostart|is_enabled', true);
    await expect(isStartAtLoginEnabled()).resolves.toBe(true);
    bridge.replies.set('plugin:autostart|is_enabled', 'yes');
    await expect(isStartAtLoginEnabled()).rejects.toThrow('unexpected reply');
    expect(bridge.calls.map((c) => c.name)).toEqual(['plugin:autostart|is_enabled', 'plugin:autostart|is_enabled']);
  });
});
