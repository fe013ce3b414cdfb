import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';

const played = vi.fn<(kind: string, strength?: string) => Promise<void>>(async () => undefined);
vi.mock('./tones', () => ({
  playAttentionTone: (kind: string, strength?: string) => played(kind, strength),
  resumeAudio: vi.fn(),
}));

const { soundStrictAttention } = await import('./attention');

describe('soundStrictAttention', () => {
  let storage: MemoryStorage;
  beforeEach(() => {
    storage = new MemoryStorage();
    vi.stubGlobal('localStorage', storage);
    played.mockClear();
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, string | null, unknown, [string, string] | null]>([
    ['not muted', null, { kind: 'prepare', strength: 'clear' }, ['prepare', 'clear']],
    ['muted false', 'false', { kind: 'entry', strength: 'clear' }, ['entry', 'clear']],
    ['an unreadable mute flag', '{', { kind: 'entry', strength: 'clear' }, ['entry', 'clear']],
    ['a payload without a strength', null, { kind: 'entry' }, ['entry', 'gentle']],
    ['no payload', null, null, ['entry', 'gentle']],
    ['muted', 'true', { kind: 'prepare', strength: 'clear' }, null],
  ])('%s', async (_name, muted, payload, expected) => {
    if (muted !== null) storage.setItem('salvek.muted', muted);
    await soundStrictAttention(payload);
    if (expected) expect(played).toHaveBeenCalledWith(...expected);
    else expect(played).not.toHaveBeenCalled();
  });

  it('passes a failed tone on to the caller', async () => {
    played.mockRejectedValueOnce(new Error('Audio requires interaction'));
    await expect(soundStrictAttention({ kind: 'entry', strength: 'clear' })).rejects.toThrow(
      'Audio requires interaction',
    );
  });
});
