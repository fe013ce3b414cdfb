// The day's unlock ledger and the checkpoint's answer in the desktop application: an unlock, an exit
// or an answer counts only once the host has kept what it wrote; one the host cannot keep is refused
// with its own text and leaves the page's storage as it was.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { KeyValueStorage } from '../../frame/storage';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { holdKeeps, type HeldKeeps } from '../../frame/test-support/heldKeeps';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { LAST_CHECKPOINT_ERROR_KEY } from '../../frame/keys';
import { SESSIONS_KEY, USAGE_KEY } from '../prayer-screen/session';
import { GRANT_WRITE_FAILED_TEXT } from '../prayer-screen/texts';
import { RING_ACKNOWLEDGEMENT_KEY } from './acknowledgement';
import { checkpointTexts, type AnswerDeps } from './checkpoint';

// Each test loads the page's modules afresh: what the host missed in one test is not the next one's.
let storage: typeof import('../../frame/storage');
let session: typeof import('../prayer-screen/session');
let checkpoint: typeof import('./checkpoint');

const NOON = Date.parse('2026-01-15T10:00:00Z'); // 12:00 in Cairo
const MIN = 60_000;
const config = { ...copyOfDefaultConfig(), strictFinalDailyLimit: 2 };
const source = { start: NOON - 10 * MIN, ready: NOON - 5 * MIN, adhan: NOON + 5 * MIN, name: 'الظهر' };
const shown = { key: '2026-01-15:dhuhr', end: NOON + 60 * MIN, shownAt: NOON - MIN, pauseUntil: 0, done: false };

let bridge: FakeBridge;
let hides: number;
let keeps: HeldKeeps;

function host(refuse: boolean) {
  keeps = holdKeeps(bridge, refuse);
}

// Answers every keep asked until `run` settles.
async function answeringKeeps<T>(run: Promise<T>): Promise<T> {
  let settled = false;
  void run.finally(() => (settled = true)).catch(() => undefined);
  while (!settled) {
    keeps.answer();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return run;
}

function deps(page: KeyValueStorage): AnswerDeps {
  return {
    now: () => NOON,
    storage: page,
    config,
    charge: (start, at, c, preview) => session.chargeCheckpointUnlock(start, at, c, preview, page),
    invoke: async (command) => {
      if (command === 'set_ring_checkpoint') hides += 1;
      return null;
    },
  };
}

// Each flow resolves with "done" or the text the user reads instead.
const flows: [string, (storage: KeyValueStorage) => Promise<string>, string][] = [
  [
    'an unlock of the prayer screen',
    async (page) => {
      const outcome = await session.grantTemporaryUnlock({
        session: shown,
        plan: { key: shown.key },
        now: NOON,
        settings: { enabled: true, method: 'confirm', minutes: 2, limit: 2 },
        zone: 'Africa/Cairo',
        sessions: { [shown.key]: shown },
        usage: [],
        preview: false,
        blocked: false,
        storage: page,
      });
      if (outcome.kind === 'granted') return 'done';
      return outcome.kind === 'failed' ? outcome.message : outcome.kind;
    },
    GRANT_WRITE_FAILED_TEXT,
  ],
  [
    "the checkpoint's emergency exit",
    async (page) => {
      const outcome = await checkpoint.answerCheckpoint('emergency', source, deps(page));
      return outcome.ok ? 'done' : outcome.message;
    },
    checkpointTexts.saveFailed,
  ],
  [
    "the checkpoint's answer of going",
    async (page) => {
      const outcome = await checkpoint.answerCheckpoint('going', source, deps(page));
      return outcome.ok ? 'done' : outcome.message;
    },
    checkpointTexts.saveFailed,
  ],
  [
    "the go button's confirm",
    (page) =>
      checkpoint.confirmGoing(source, true, deps(page)).then(
        () => 'done',
        () => 'rejected',
      ),
    'rejected',
  ],
];

beforeEach(async () => {
  vi.resetModules();
  storage = await import('../../frame/storage');
  session = await import('../prayer-screen/session');
  checkpoint = await import('./checkpoint');
  bridge = installFakeBridge('main');
  hides = 0;
});
afterEach(() => removeFakeBridge());

describe('what the ledger and the checkpoint write waits for the host', () => {
  const initial = {
    [USAGE_KEY]: JSON.stringify([{ at: NOON - 60 * MIN, key: '2026-01-15:fajr', method: 'confirm', minutes: 2 }]),
    [SESSIONS_KEY]: JSON.stringify({ [shown.key]: shown }),
    [RING_ACKNOWLEDGEMENT_KEY]: JSON.stringify({ key: NOON - 90 * MIN, kind: 'going', at: NOON - 80 * MIN }),
  };

  it.each(flows)('%s the host cannot keep is refused and changes nothing', async (_what, run, failure) => {
    host(true);
    const memory = new MemoryStorage(initial);
    expect(await answeringKeeps(run(storage.gatedStorage(memory as unknown as Storage)))).toBe(failure);
    // (the checkpoint's note of its last failure aside: a moment's flag the host keeps no copy of)
    const { [LAST_CHECKPOINT_ERROR_KEY]: _note, ...kept } = memory.snapshot();
    expect(kept, 'the storage holds what the host holds').toEqual(initial);
    expect(hides, 'the checkpoint stays').toBe(0);
  });

  it.each(flows)('%s counts only once the host has kept it', async (_what, run) => {
    host(false);
    const memory = new MemoryStorage(initial);
    let result: string | null = null;
    const running = run(storage.gatedStorage(memory as unknown as Storage)).then((text) => (result = text));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(result, 'not while the host keeps it').toBeNull();
    expect(hides).toBe(0);
    await answeringKeeps(running);
    expect(result).toBe('done');
    expect(memory.snapshot()).not.toEqual(initial);
  });
});
