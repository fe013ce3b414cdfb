import { afterEach, describe, expect, it, vi } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import {
  CONTENT_CHANGED_EVENT,
  contentLibraryKey,
  readContentLibrary,
  saveContentLibrary,
  visibleContentItems,
  type ContentItem,
} from './library';

function storageWith(kind: 'coaching' | 'reflection', value: unknown): MemoryStorage {
  return new MemoryStorage({ [contentLibraryKey(kind)]: typeof value === 'string' ? value : JSON.stringify(value) });
}

describe('readContentLibrary', () => {
  it.each([
    ['absent', null],
    ['not JSON', '{oops'],
    ['a list', '[1,2]'],
    ['a number', '7'],
    ['wrong member types', { disabled: 'coach:move:0', custom: { id: 'custom:1' } }],
  ])('reads %s as an empty library', (_name, stored) => {
    const storage = stored === null ? new MemoryStorage() : storageWith('coaching', stored);
    expect(readContentLibrary('coaching', storage)).toEqual({ disabled: [], custom: [] });
  });

  it('keeps the first 1000 text ids and renames the retired reflection id for reflections only', () => {
    const ids = Array.from({ length: 1200 }, (_, i) => `coach:move:${i}`);
    const lib = readContentLibrary('coaching', storageWith('coaching', { disabled: [5, ...ids, null] }));
    expect(lib.disabled).toEqual(ids.slice(0, 1000));

    const value = { disabled: ['reflection:14', 'reflection:2'] };
    expect(readContentLibrary('reflection', storageWith('reflection', value)).disabled).toEqual([
      'reflection:13',
      'reflection:2',
    ]);
    expect(readContentLibrary('coaching', storageWith('coaching', value)).disabled).toEqual(value.disabled);
  });

  it('keeps only well-formed custom items, marked as the user’s, at most 100', () => {
    const good = { id: 'custom:a', group: 'move', text: 'قوم' };
    const stored = {
      custom: [
        good,
        { id: 'coach:move:0', group: 'move', text: 'x' }, // not the user's prefix
        { id: 'custom:b', group: 'move', text: '   ' }, // blank
        { id: 'custom:c', group: 'move', text: 'ا'.repeat(601) }, // too long
        { id: 'custom:d', group: 3, text: 'x' },
        { id: 'custom:e', group: 'verse', text: 'x', source: 4 },
        { id: 'custom:f', group: 'verse', text: 'ا'.repeat(600), source: 'س', note: 'ن' },
        'custom:g',
      ],
    };
    const lib = readContentLibrary('reflection', storageWith('reflection', stored));
    expect(lib.custom).toEqual([
      { ...good, custom: true },
      { id: 'custom:f', group: 'verse', text: 'ا'.repeat(600), source: 'س', note: 'ن', custom: true },
    ]);

    const many = Array.from({ length: 130 }, (_, i) => ({ id: `custom:${i}`, group: 'move', text: `t${i}` }));
    const cut = readContentLibrary('coaching', storageWith('coaching', { custom: many })).custom;
    expect(cut.map((i) => i.id)).toEqual(many.slice(0, 100).map((i) => i.id));
  });
});

describe('visibleContentItems', () => {
  it('lists the built-ins then the user’s items, without the hidden ones', () => {
    const builtIns: ContentItem[] = [
      { id: 'coach:move:0', group: 'move', text: 'a' },
      { id: 'coach:move:1', group: 'move', text: 'b' },
    ];
    const storage = storageWith('coaching', {
      disabled: ['coach:move:0', 'custom:y'],
      custom: [
        { id: 'custom:x', group: 'move', text: 'c' },
        { id: 'custom:y', group: 'move', text: 'd' },
      ],
    });
    expect(visibleContentItems('coaching', builtIns, storage).map((i) => i.id)).toEqual(['coach:move:1', 'custom:x']);
  });
});

describe('saveContentLibrary', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('stores the library so that it reads back, then announces the change', async () => {
    const target = new EventTarget();
    const heard = vi.fn();
    target.addEventListener(CONTENT_CHANGED_EVENT, heard);
    vi.stubGlobal('window', target);
    const storage = new MemoryStorage();
    const library = { disabled: ['coach:near:0'], custom: [{ id: 'custom:1', group: 'near', text: 'احفظ' }] };
    await saveContentLibrary('coaching', library, storage);
    expect(readContentLibrary('coaching', storage)).toEqual({
      disabled: ['coach:near:0'],
      custom: [{ id: 'custom:1', group: 'near', text: 'احفظ', custom: true }],
    });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it('lets a storage failure reach the caller and announces nothing', async () => {
    const target = new EventTarget();
    const heard = vi.fn();
    target.addEventListener(CONTENT_CHANGED_EVENT, heard);
    vi.stubGlobal('window', target);
    const storage = new MemoryStorage({ [contentLibraryKey('coaching')]: '{"disabled":["coach:move:1"]}' });
    storage.refusedKeys.add(contentLibraryKey('coaching'));
    await expect(saveContentLibrary('coaching', { disabled: [], custom: [] }, storage)).rejects.toThrow();
    expect(readContentLibrary('coaching', storage).disabled).toEqual(['coach:move:1']);
    await expect(saveContentLibrary('coaching', { disabled: [], custom: [] }, null)).rejects.toThrow();
    expect(heard).not.toHaveBeenCalled();
  });
});
