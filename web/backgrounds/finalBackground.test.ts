// @vitest-environment jsdom
// The prayer screen's background setting: read, derived, written, and picked per appearance.
import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../frame/test-support/memoryStorage';
import {
  dressFinalBackgroundCard,
  FINAL_BACKGROUND_KEY,
  FINAL_LAST_KEY,
  FINAL_PREVIEW_KEY,
  pickFinalBackground,
  readFinalBackgroundLibrary,
  writeFinalBackgroundLibrary,
  type FinalBackgroundSetting,
} from './finalBackground';
import { UPLOADED_BACKGROUNDS_KEY } from './library';
import { REMINDER_BACKGROUNDS_KEY } from './reminder';

const builtIns = ['sage', 'cream', 'sunrise', 'aurora18', 'soft8', 'arch16', 'horizon17', 'steps19'];
const upload = { id: 'upload-a', name: 'a', image: 'data:image/png;base64,QQ' };
const store = (items: Record<string, unknown>) =>
  new MemoryStorage(
    Object.fromEntries(Object.entries(items).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)])),
  );

describe('readFinalBackgroundLibrary', () => {
  it.each<[string, Record<string, unknown>, object | null | undefined, Partial<FinalBackgroundSetting>]>([
    ['nothing stored anywhere', {}, undefined, { choice: 'aurora18', pool: builtIns, motion: true, forceMotion: true }],
    ['the configuration names steps19', {}, { strictFinalBackground: 'steps19' }, { choice: 'steps19' }],
    [
      'the configuration inherits',
      {},
      { strictFinalBackground: 'inherit', strictFinalBackgroundMotion: false },
      { choice: 'aurora18', motion: false },
    ],
    [
      'the stored configuration when none is given',
      { 'salvek.config': { strictFinalBackground: 'arch16' } },
      undefined,
      { choice: 'arch16' },
    ],
    [
      'the reminder setting rotates over its pool',
      { [REMINDER_BACKGROUNDS_KEY]: { main: 'rotate', mainPool: ['aurora', 'cream', 'aurora'] } },
      {},
      { choice: 'rotate', pool: ['aurora18', 'cream'] },
    ],
    [
      'a stored choice aurora',
      { [FINAL_BACKGROUND_KEY]: { choice: 'aurora', pool: ['aurora', 'aurora18'], motion: true } },
      { strictFinalBackground: 'soft8' },
      { choice: 'aurora18', pool: ['aurora18'], motion: true },
    ],
    [
      'a stored deleted upload',
      { [FINAL_BACKGROUND_KEY]: { choice: 'upload-gone', pool: ['upload-gone', 7, null, 'soft8'] } },
      undefined,
      { choice: 'sage', pool: ['soft8'], motion: false },
    ],
    [
      'a stored upload that exists',
      { [FINAL_BACKGROUND_KEY]: { choice: 'upload-a', pool: [] }, [UPLOADED_BACKGROUNDS_KEY]: [upload] },
      undefined,
      { choice: 'upload-a', pool: [] },
    ],
    [
      'a stored object of another shape is derived anew',
      { [FINAL_BACKGROUND_KEY]: { choice: 'soft8', pool: 'soft8' } },
      {},
      { choice: 'aurora18', pool: builtIns },
    ],
    ['stored text that does not parse', { [FINAL_BACKGROUND_KEY]: '{"choice"' }, {}, { choice: 'aurora18' }],
  ])('%s', (_, items, config, expected) => {
    expect(readFinalBackgroundLibrary(config as never, store(items))).toMatchObject(expected);
  });
});

describe('writeFinalBackgroundLibrary', () => {
  it('stores the canonical choice and pool with forced motion, keys in order', () => {
    const storage = new MemoryStorage();
    writeFinalBackgroundLibrary(
      { choice: 'aurora', pool: ['aurora', 'sage', 'aurora18'], motion: false, forceMotion: false },
      storage,
    );
    expect(storage.getItem(FINAL_BACKGROUND_KEY)).toBe(
      '{"choice":"aurora18","pool":["aurora18","sage"],"motion":false,"forceMotion":true}',
    );
  });

  it("throws the storage's own failure", () => {
    const storage = new MemoryStorage();
    storage.refusedKeys.add(FINAL_BACKGROUND_KEY);
    expect(() =>
      writeFinalBackgroundLibrary({ choice: 'sage', pool: [], motion: true, forceMotion: true }, storage),
    ).toThrow(/quota/);
  });
});

describe('pickFinalBackground', () => {
  const setting = (choice: string, pool: string[]): FinalBackgroundSetting => ({
    choice,
    pool,
    motion: true,
    forceMotion: true,
  });
  const run = (
    s: FinalBackgroundSetting,
    appearances: string[],
    session = new MemoryStorage(),
    r = () => 0.5,
    preview = false,
  ) => appearances.map((a) => pickFinalBackground(s, a, preview, r, new MemoryStorage(), session).id);

  it.each<[string, FinalBackgroundSetting, string[], string[]]>([
    ['a fixed choice', setting('arch16', ['soft8']), ['a', 'b'], ['arch16', 'arch16']],
    ['a fixed choice that is gone shows sage', setting('upload-x', []), ['a'], ['sage']],
    [
      'rotate walks the pool in library order',
      setting('rotate', ['steps19', 'soft8']),
      ['a', 'b', 'c'],
      ['soft8', 'steps19', 'soft8'],
    ],
    [
      'one appearance keeps its background',
      setting('rotate', ['steps19', 'soft8']),
      ['a', 'a', 'b', 'b'],
      ['soft8', 'soft8', 'steps19', 'steps19'],
    ],
    ['rotate over an empty pool shows sage', setting('rotate', []), ['a'], ['sage']],
    [
      'random over two alternates',
      setting('random', ['cream', 'arch16']),
      ['a', 'b', 'c', 'd'],
      ['arch16', 'cream', 'arch16', 'cream'],
    ],
    ['random over one is always that one', setting('random', ['soft8']), ['a', 'b'], ['soft8', 'soft8']],
    ['aurora in the pool is aurora18', setting('rotate', ['aurora']), ['a'], ['aurora18']],
  ])('%s', (_, s, appearances, ids) => {
    expect(run(s, appearances)).toEqual(ids);
  });

  it('previews keep their own sequence; the next real appearance goes on from the last real pick', () => {
    const session = new MemoryStorage();
    const s = setting('rotate', ['sage', 'cream', 'sunrise']);
    expect(run(s, ['real-1'], session)).toEqual(['sage']);
    expect(run(s, ['p-1', 'p-2'], session, undefined, true)).toEqual(['sage', 'cream']);
    expect(run(s, ['real-2'], session)).toEqual(['cream']);
    expect(JSON.parse(session.getItem(FINAL_LAST_KEY)!)).toEqual({ appearance: 'real-2', id: 'cream' });
    expect(JSON.parse(session.getItem(FINAL_PREVIEW_KEY)!)).toEqual({ appearance: 'p-2', id: 'cream' });
  });

  it('a session storage that fails still shows a pick', () => {
    const session = new MemoryStorage({ [FINAL_LAST_KEY]: 'not json' });
    session.refusedKeys.add(FINAL_LAST_KEY);
    expect(run(setting('rotate', ['cream', 'sunrise']), ['a', 'b'], session)).toEqual(['cream', 'cream']);
  });
});

describe('dressFinalBackgroundCard', () => {
  const entry = (id: string, light: boolean, image = 'data:image/webp;base64,QQ') => ({ id, label: id, image, light });
  it.each<[string, ReturnType<typeof entry>, boolean, string[]]>([
    [
      'a dark picture with the drift',
      entry('horizon17', false),
      true,
      [
        'custom-notification-background',
        'final-photo-background',
        'notification-background-motion',
        'notification-motion-override',
      ],
    ],
    ['a light picture, still', entry('soft8', true), false, ['custom-notification-background', 'final-photo-light']],
    ['a plain look', entry('cream', true, ''), false, []],
  ])('%s', (_, e, motion, classes) => {
    const card = document.createElement('div');
    card.className = 'final-photo-light notification-motion-override';
    card.style.setProperty('--notification-art', 'url("old")');
    dressFinalBackgroundCard(card, e, { motion, forceMotion: true });
    expect([...card.classList].sort()).toEqual([...classes].sort());
    expect([card.dataset.background, card.dataset.finalBackground]).toEqual([e.id, e.id]);
    expect(card.style.getPropertyValue('--notification-art')).toBe(e.image ? `url("${e.image}")` : '');
  });
});
