// @vitest-environment jsdom
// The reminder card's backgrounds: the setting as read, the next position, and the dressing of the
// preparation card and the side reminder across refreshes.
import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../frame/test-support/memoryStorage';
import { auroraImage, cssUrl, sunriseImage, UPLOADED_BACKGROUNDS_KEY } from './library';
import {
  applyReminderBackground,
  defaultReminderBackgrounds,
  nextBackgroundIndex,
  readReminderBackgrounds,
  REMINDER_BACKGROUNDS_KEY,
} from './reminder';

const upload = { id: 'upload-a', name: 'a', image: 'data:image/png;base64,QQ' };
const withSetting = (setting: unknown, uploads: unknown[] = [upload]) =>
  new MemoryStorage({
    [REMINDER_BACKGROUNDS_KEY]: typeof setting === 'string' ? setting : JSON.stringify(setting),
    [UPLOADED_BACKGROUNDS_KEY]: JSON.stringify(uploads),
  });

describe('readReminderBackgrounds', () => {
  it.each<[string, unknown, object]>([
    ['nothing stored', undefined, defaultReminderBackgrounds],
    ['text that does not parse', '{', defaultReminderBackgrounds],
    ['a stored null', 'null', defaultReminderBackgrounds],
    ['only the legacy flag off', { enabled: false }, { main: 'rotate', side: 'rotate' }],
    ['an upload and a fixed look', { main: 'upload-a', side: 'cream' }, { main: 'upload-a', side: 'cream' }],
    ['a deleted upload', { main: 'upload-gone' }, { main: 'aurora' }],
    [
      'full window, motion forced',
      { view: 'fullscreen', motion: true, forceMotion: true },
      { view: 'fullscreen', motion: true, forceMotion: true },
    ],
    ['motion as text', { view: 'FULLSCREEN', motion: 'true' }, { view: 'window', motion: false }],
    [
      'pools reduced to valid ids',
      { mainPool: ['rotate', 'aurora', 'x', 3, 'upload-a'], sidePool: 'sage' },
      { mainPool: ['rotate', 'aurora', 'upload-a'] },
    ],
  ])('%s', (_, setting, expected) => {
    const storage = setting === undefined ? new MemoryStorage() : withSetting(setting);
    const read = readReminderBackgrounds(storage);
    expect(read).toMatchObject(expected);
    if (!('mainPool' in expected)) expect(read).not.toHaveProperty('mainPool');
    expect(read).not.toHaveProperty('sidePool');
  });
});

describe('nextBackgroundIndex', () => {
  it.each([
    ['rotate', -1, 0.9, 4, 0],
    ['rotate', 3, 0.1, 4, 0],
    ['rotate', 1, 0.5, 4, 2],
    ['random', -1, 0.99, 4, 3],
    ['random', -1, 0, 4, 0],
    ['random', 2, 0, 4, 3],
    ['random', 2, 0.99, 4, 1],
    ['random', 0, 0.7, 1, 0],
    ['random', 1, 0.2, 2, 0],
  ] as const)('%s after %i with r %f of %i gives %i', (mode, last, r, n, expected) => {
    expect(nextBackgroundIndex(mode, last, r, n)).toBe(expected);
  });

  it('random never repeats the last one and reaches every other', () => {
    const seen = new Set<number>();
    for (let r = 0; r < 1; r += 0.01) seen.add(nextBackgroundIndex('random', 2, r, 5));
    expect([...seen].sort()).toEqual([0, 1, 3, 4]);
  });
});

function dayPage() {
  document.body.innerHTML = `<div id="day"><div id="prepModal" class="hidden-state"><div id="prepModalCard"></div></div>
    <div id="sideReminderWidget" class="hidden-toast"></div></div>`;
  const root = document.getElementById('day')!;
  const get = (id: string) => document.getElementById(id)!;
  return {
    root,
    card: get('prepModalCard'),
    side: get('sideReminderWidget'),
    open: (on: boolean) => get('prepModal').classList.toggle('hidden-state', !on),
    toast: (on: boolean) => get('sideReminderWidget').classList.toggle('hidden-toast', !on),
  };
}

describe('applyReminderBackground', () => {
  it('with nothing stored: aurora on the card, sunrise on the side reminder, no drift, a centred card', () => {
    const page = dayPage();
    applyReminderBackground(page.root, undefined, undefined, Math.random, new MemoryStorage(), new MemoryStorage());
    expect(page.card.dataset.background).toBe('aurora');
    expect(page.side.dataset.background).toBe('sunrise');
    for (const el of [page.card, page.side]) {
      expect(el.classList.contains('custom-notification-background')).toBe(true);
      expect(el.classList.contains('notification-background-motion')).toBe(false);
      expect(el.classList.contains('notification-motion-override')).toBe(false);
    }
    expect(page.card.style.getPropertyValue('--notification-art')).toBe(cssUrl(auroraImage));
    expect(page.side.style.getPropertyValue('--notification-art')).toBe(cssUrl(sunriseImage));
    expect(page.root.querySelector('#prepModal')!.classList.contains('notification-fullscreen')).toBe(false);
  });

  it('rotates over its pool each time the card comes into view, and holds while it stays', () => {
    const page = dayPage();
    const storage = withSetting({ main: 'rotate', mainPool: ['sage', 'cream'] });
    const session = new MemoryStorage();
    const shown: string[] = [];
    const refresh = () => {
      applyReminderBackground(page.root, undefined, undefined, Math.random, storage, session);
      shown.push(page.card.dataset.background!);
    };
    refresh(); // hidden, nothing stored: the first id, nothing remembered
    page.open(true);
    refresh();
    refresh();
    refresh();
    page.open(false);
    refresh();
    page.open(true);
    refresh();
    page.open(false);
    page.open(true);
    refresh();
    expect(shown).toEqual(['sage', 'sage', 'sage', 'sage', 'sage', 'cream', 'cream']);
    // a closing and opening between two refreshes is not seen as a new coming into view
    expect(session.getItem('salvek.backgroundLast.prepModalCard')).toBe('cream');
    expect(page.card.classList.contains('custom-notification-background')).toBe(false);
  });

  it('a reload while the side reminder is in view advances one step from the stored last pick', () => {
    const session = new MemoryStorage({ 'salvek.backgroundLast.sideReminderWidget': 'sunrise' });
    const storage = withSetting({ side: 'rotate' });
    const page = dayPage(); // a rebuilt element has no memo
    page.toast(true);
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, session);
    expect(page.side.dataset.background).toBe('aurora');
    expect(session.getItem('salvek.backgroundLast.sideReminderWidget')).toBe('aurora');
  });

  it.each<[string, unknown, string]>([
    ['a pool of rotate and aurora is aurora alone', { main: 'random', mainPool: ['rotate', 'aurora'] }, 'aurora'],
    ['a pool of deleted uploads is sage alone', { main: 'rotate', mainPool: ['upload-gone'] }, 'sage'],
    ['a deleted upload as the card background reads as aurora', { main: 'upload-gone' }, 'aurora'],
  ])('%s', (_, setting, expected) => {
    const page = dayPage();
    page.open(true);
    applyReminderBackground(page.root, undefined, undefined, Math.random, withSetting(setting), new MemoryStorage());
    expect(page.card.dataset.background).toBe(expected);
  });

  it('a hidden card switched to rotate shows the stored last pick and stores nothing; the next opening advances', () => {
    const page = dayPage();
    const session = new MemoryStorage({ 'salvek.backgroundLast.prepModalCard': 'cream' });
    const storage = withSetting({ main: 'sage' });
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, session);
    storage.setItem(REMINDER_BACKGROUNDS_KEY, JSON.stringify({ main: 'rotate' }));
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, session);
    expect(page.card.dataset.background).toBe('cream');
    expect(session.writes).toBe(0);
    page.open(true);
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, session);
    expect(page.card.dataset.background).toBe('sunrise');
  });

  it('an upload shows its own picture; motion drifts the card only, forced motion marks both', () => {
    const page = dayPage();
    const storage = withSetting({ main: 'upload-a', side: 'upload-a', motion: true, forceMotion: true });
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, new MemoryStorage());
    expect(page.card.style.getPropertyValue('--notification-art')).toBe(cssUrl(upload.image));
    expect(page.card.classList.contains('notification-background-motion')).toBe(true);
    expect(page.side.classList.contains('notification-background-motion')).toBe(false);
    expect(page.side.classList.contains('notification-motion-override')).toBe(true);
    storage.setItem(REMINDER_BACKGROUNDS_KEY, JSON.stringify({ motion: true, view: 'fullscreen' }));
    applyReminderBackground(page.root, undefined, undefined, Math.random, storage, new MemoryStorage());
    expect(page.card.classList.contains('notification-motion-override')).toBe(false);
    expect(page.root.querySelector('#prepModal')!.classList.contains('notification-fullscreen')).toBe(true);
  });

  it('a session storage that fails is ignored', () => {
    const page = dayPage();
    page.open(true);
    const broken = new MemoryStorage();
    broken.getItem = () => {
      throw new Error('denied');
    };
    broken.refusedKeys.add('salvek.backgroundLast.prepModalCard');
    applyReminderBackground(page.root, undefined, undefined, () => 0.5, withSetting({ main: 'random' }), broken);
    expect(page.card.dataset.background).toBe('sunrise');
  });
});
