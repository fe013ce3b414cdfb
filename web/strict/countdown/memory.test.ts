import { describe, expect, it, vi } from 'vitest';

import type { PhysicalPosition, PhysicalSize } from '../../frame/dpi';
import type { Monitor } from '../../frame/window';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { COMPACT_GO_SIZE_MIGRATED_KEY, memoryKeys, restoreWindowMemory } from './memory';

const monitor = (x: number, y: number, width: number, height: number, taskbar = 40): Monitor => ({
  name: null,
  scaleFactor: 1,
  position: { x, y },
  size: { width, height },
  workArea: { position: { x, y }, size: { width, height: height - taskbar } },
});
const primary = monitor(0, 0, 1920, 1080);
const second = monitor(1920, 0, 1280, 1024, 0);

function harness(stored: Record<string, unknown>, options: { scale?: number; monitors?: Monitor[] } = {}) {
  const storage = new MemoryStorage(Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, JSON.stringify(v)])));
  let size: PhysicalSize = { width: 300, height: 56 };
  const moves: PhysicalPosition[] = [];
  const handlers: { moved?: (p: PhysicalPosition) => void; resized?: (s: PhysicalSize) => void } = {};
  const removed: string[] = [];
  const deps = {
    storage,
    scaleFactor: async () => options.scale ?? 1,
    outerSize: async () => size,
    setSize: vi.fn(async (s: PhysicalSize) => {
      size = s;
    }),
    setPosition: vi.fn(async (p: PhysicalPosition) => {
      moves.push(p);
    }),
    monitors: async () => options.monitors ?? [primary, second],
    onMoved: async (h: (p: PhysicalPosition) => void) => {
      handlers.moved = h;
      return () => removed.push('moved');
    },
    onResized: async (h: (s: PhysicalSize) => void) => {
      handlers.resized = h;
      return () => removed.push('resized');
    },
    otherListeners: async () => [() => removed.push('other')],
  };
  return { storage, deps, moves, handlers, removed, size: () => size };
}

const ring = memoryKeys('ring');
const classic = memoryKeys('classic');

describe('restoreWindowMemory', () => {
  it.each<[string, 'ring' | 'classic', Record<string, unknown>, PhysicalSize | null, PhysicalPosition | null]>([
    ['nothing stored', 'ring', {}, null, null],
    [
      'a sane size and a position inside the second monitor',
      'ring',
      { [ring.size]: { width: 400, height: 80 }, [ring.position]: { x: 2000, y: 900 } },
      { width: 400, height: 80 },
      { x: 2000, y: 900 },
    ],
    // off every monitor, partly off, or across two: back into the primary monitor's corner
    [
      'a position off every monitor',
      'ring',
      { [ring.position]: { x: -5000, y: 10 } },
      null,
      { x: 1920 - 300 - 16, y: 1040 - 56 - 12 },
    ],
    [
      'a position partly off the right edge',
      'ring',
      { [ring.position]: { x: 3100, y: 10 } },
      null,
      { x: 1604, y: 972 },
    ],
    ['a position across both monitors', 'ring', { [ring.position]: { x: 1800, y: 10 } }, null, { x: 1604, y: 972 }],
    ['a size too small for the ring', 'ring', { [ring.size]: { width: 300, height: 43 } }, null, null],
    ['a classic size too small for it', 'classic', { [classic.size]: { width: 220, height: 67 } }, null, null],
    ['a size too large', 'classic', { [classic.size]: { width: 901, height: 90 } }, null, null],
    [
      'a restored size without a position keeps the host’s corner',
      'classic',
      { [classic.size]: { width: 600, height: 300 } },
      { width: 600, height: 300 },
      { x: 1920 - 600 - 16, y: 1040 - 300 - 16 },
    ],
    ['a position that is not a number', 'ring', { [ring.position]: { x: '10', y: 10 } }, null, null],
  ])('%s', async (_name, variant, stored, size, position) => {
    const h = harness(stored);
    await restoreWindowMemory(variant, h.deps, () => undefined);
    if (size) expect(h.deps.setSize).toHaveBeenCalledWith(size);
    else expect(h.deps.setSize).not.toHaveBeenCalled();
    expect(h.moves).toEqual(position ? [position] : []);
  });

  it('resets the old tall ring height once, and writes the flag only when a ring size was stored', async () => {
    const h = harness({ [ring.size]: { width: 300, height: 136 * 1.5 + 1.9 } }, { scale: 1.5 });
    await restoreWindowMemory('ring', h.deps, () => undefined);
    expect(JSON.parse(h.storage.getItem(ring.size) ?? '')).toEqual({ width: 300, height: 84 });
    expect(h.deps.setSize).toHaveBeenCalledWith({ width: 300, height: 84 });
    expect(h.storage.getItem(COMPACT_GO_SIZE_MIGRATED_KEY)).toBe('true');

    h.storage.setItem(ring.size, JSON.stringify({ width: 300, height: 204 }));
    await restoreWindowMemory('ring', h.deps, () => undefined);
    expect(JSON.parse(h.storage.getItem(ring.size) ?? '')).toEqual({ width: 300, height: 204 });

    const other = harness({ [ring.size]: { width: 300, height: 136 + 2 } });
    await restoreWindowMemory('ring', other.deps, () => undefined);
    expect(JSON.parse(other.storage.getItem(ring.size) ?? '')).toEqual({ width: 300, height: 138 });

    const none = harness({});
    await restoreWindowMemory('ring', none.deps, () => undefined);
    expect(none.storage.getItem(COMPACT_GO_SIZE_MIGRATED_KEY)).toBeNull();
  });

  it('stores each move and resize afterwards, ignoring a refused write', async () => {
    const h = harness({});
    const kept: Array<() => void> = [];
    await restoreWindowMemory('classic', h.deps, (r) => kept.push(r));
    h.handlers.moved?.({ x: 5, y: 6 });
    h.handlers.resized?.({ width: 250, height: 100 });
    expect(JSON.parse(h.storage.getItem(classic.position) ?? '')).toEqual({ x: 5, y: 6 });
    expect(JSON.parse(h.storage.getItem(classic.size) ?? '')).toEqual({ width: 250, height: 100 });
    h.storage.refusedKeys.add(classic.position);
    expect(() => h.handlers.moved?.({ x: 7, y: 8 })).not.toThrow();
    kept.forEach((r) => r());
    expect(h.removed).toEqual(['other', 'moved', 'resized']);
  });

  it('skips the later steps after a failure, listeners included', async () => {
    const h = harness({ [ring.size]: { width: 400, height: 80 }, [ring.position]: { x: 10, y: 10 } });
    h.deps.setSize.mockRejectedValueOnce(new Error('set_size refused'));
    const kept: Array<() => void> = [];
    await expect(restoreWindowMemory('ring', h.deps, (r) => kept.push(r))).rejects.toThrow('set_size refused');
    expect(h.moves).toEqual([]);
    expect(kept).toEqual([]);
  });
});
