// @vitest-environment jsdom
// The writers against a real Storage implementation, quota included.
import { beforeEach, describe, expect, it } from 'vitest';
import { copyOfDefaultConfig } from './config/model';
import { CONFIG_KEY, loadStartupConfig, readStoredConfig, writeConfig } from './config/storage';
import { pageStorage } from '../frame/storage';
import { readSetAside, REFUSED_CONFIG_BACKUP_KEY, setAsideWrite, writeStoredTexts } from './stored';

beforeEach(() => localStorage.clear());

describe('page storage', () => {
  it('is the page’s local storage, which the readers use by default', () => {
    expect(pageStorage()).toBe(localStorage);
    expect(readStoredConfig()).toBeNull();
    expect(writeConfig(pageStorage(), copyOfDefaultConfig())).toEqual({ ok: true });
    expect(readStoredConfig()).toEqual(copyOfDefaultConfig());
  });

  it('a group that runs out of room leaves every key as it was', () => {
    localStorage.setItem('salvek.a', 'old a');
    const huge = 'x'.repeat(6_000_000);
    expect(
      writeStoredTexts(localStorage, [
        { key: 'salvek.a', text: 'new a' },
        { key: 'salvek.b', text: 'new b' },
        { key: 'salvek.c', text: huge },
      ]),
    ).toBe(false);
    expect(localStorage.getItem('salvek.a')).toBe('old a');
    expect(localStorage.getItem('salvek.b')).toBeNull();
    expect(localStorage.getItem('salvek.c')).toBeNull();
  });

  it('a refused configuration too large to keep twice is not overwritten', () => {
    const refused = JSON.stringify({ version: 1, notes: 'y'.repeat(3_000_000) });
    localStorage.setItem(CONFIG_KEY, refused);
    const start = loadStartupConfig();
    expect(start.notice).not.toBeNull();
    expect(writeConfig(localStorage, start.config).ok).toBe(false);
    expect(localStorage.getItem(CONFIG_KEY)).toBe(refused);
    expect(localStorage.getItem(REFUSED_CONFIG_BACKUP_KEY)).toBeNull();
  });
});

describe('backup keys', () => {
  it('a backup text that is not ours is kept as its first entry', () => {
    localStorage.setItem(REFUSED_CONFIG_BACKUP_KEY, '{"hand":"written"}');
    const write = setAsideWrite(localStorage, REFUSED_CONFIG_BACKUP_KEY, 'later');
    expect(write && JSON.parse(write.text as string)).toEqual(['{"hand":"written"}', 'later']);
    expect(readSetAside(localStorage, REFUSED_CONFIG_BACKUP_KEY)).toEqual(['{"hand":"written"}']);
  });
});
