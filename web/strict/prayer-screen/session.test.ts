import { describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import {
  CHECKPOINT_PREVIEW_USAGE_KEY,
  SESSIONS_KEY,
  USAGE_KEY,
  answerArrivalNotYet,
  challengePassed,
  chargeCheckpointUnlock,
  createStrictFinalSession,
  endTemporaryUnlock,
  grantTemporaryUnlock,
  isRecordAvailable,
  recordWaitMs,
  makeChallengeDigits,
  normalizeChallengeInput,
  prayerScreenSettings,
  readStrictFinalSessions,
  readStrictFinalUsage,
  remainingUnlocks,
  sessionStatus,
  startTemporaryUnlock,
  type GrantInput,
  type StrictFinalSession,
} from './session';
import { formatMinutesSeconds } from '../figures';
import { EXITS_SPENT_TEXT, GRANT_WRITE_FAILED_TEXT, LEDGER_UNREADABLE_TEXT, unlockDurationText } from './texts';

const ZONE = 'Africa/Cairo'; // UTC+2 in winter
const NOON = Date.parse('2026-01-15T10:00:00Z'); // 12:00 in Cairo
const MIN = 60_000;

function session(over: Partial<StrictFinalSession> = {}): StrictFinalSession {
  return { key: '2026-01-15:dhuhr', end: NOON + 60 * MIN, shownAt: NOON, pauseUntil: 0, done: false, ...over };
}

describe('settings of the prayer screen', () => {
  it.each([
    [
      { strictMode: true, strictFinalExperimental: true },
      { enabled: true, method: 'confirm', minutes: 2, limit: 2 },
    ],
    [
      { strictMode: true, strictFinalExperimental: false, strictFinalMethod: 'digits', strictFinalMinutes: 5 },
      { enabled: false, method: 'digits', minutes: 5, limit: 2 },
    ],
    [
      { strictMode: false, strictFinalExperimental: true, strictFinalDailyLimit: 0 },
      { enabled: false, method: 'confirm', minutes: 2, limit: 0 },
    ],
  ] as const)('%o', (config, expected) => {
    expect(prayerScreenSettings(config as never)).toEqual(expected);
  });
});

describe('session rules', () => {
  const s = session({ pauseUntil: NOON + 10 * MIN });
  it.each([
    ['before the unlock ends', NOON + 5 * MIN, s, 'paused'],
    ['exactly at the unlock end', NOON + 10 * MIN, s, 'showing'],
    ['exactly at the end', NOON + 60 * MIN, s, 'ended'],
    ['done counts as ended', NOON, session({ done: true }), 'ended'],
  ])('status %s', (_name, t, value, expected) => {
    expect(sessionStatus(value, t)).toBe(expected);
  });

  it('opens the record button five minutes after the screen showed, only while it shows', () => {
    expect(isRecordAvailable(session(), NOON + 5 * MIN - 1)).toBe(false);
    expect(isRecordAvailable(session(), NOON + 5 * MIN)).toBe(true);
    expect(isRecordAvailable(session({ pauseUntil: NOON + 30 * MIN }), NOON + 20 * MIN)).toBe(false);
    // Shown within a second, it opens at the turn of the second: its count turns with the others.
    const within = session({ shownAt: NOON + 250 });
    expect(isRecordAvailable(within, NOON + 5 * MIN + 999)).toBe(false);
    expect(isRecordAvailable(within, NOON + 5 * MIN + 1000)).toBe(true);
    expect([NOON + 2000, NOON + 2400, NOON + 2999].map((t) => formatMinutesSeconds(recordWaitMs(within, t)))).toEqual([
      '4:59',
      '4:59',
      '4:59',
    ]);
    expect(formatMinutesSeconds(recordWaitMs(within, NOON + 3000))).toBe('4:58');
  });

  it.each([
    ['a clock read just before the screen showed', NOON - 400, 5 * MIN],
    ['at the showing', NOON, 5 * MIN],
    ['a second later', NOON + 1000, 5 * MIN - 1000],
    ['once open', NOON + 6 * MIN, 0],
  ])('the record button waits at most five minutes: %s', (_name, t, wait) => {
    expect(recordWaitMs(session(), t)).toBe(wait);
  });

  it('creates a session that ends with the plan and never moves it', () => {
    const created = createStrictFinalSession({ key: 'k', availableAgainAt: 99 }, 5);
    expect(created).toEqual({ key: 'k', end: 99, shownAt: 5, pauseUntil: 0, done: false });
  });

  it('cuts an unlock at the session end, which goes straight from paused to ended', () => {
    const near = session({ end: NOON + MIN });
    const paused = startTemporaryUnlock(near, NOON, 2);
    expect(paused).toMatchObject({ pauseUntil: NOON + MIN, shownAt: NOON + MIN });
    expect(sessionStatus(paused, NOON + MIN - 1)).toBe('paused');
    expect(sessionStatus(paused, NOON + MIN)).toBe('ended');
  });

  it('restarts the record delay at a return and at the arrival answer', () => {
    const back = endTemporaryUnlock(startTemporaryUnlock(session(), NOON, 2), NOON + MIN);
    expect(back).toMatchObject({ pauseUntil: 0, shownAt: NOON + MIN });
    expect(answerArrivalNotYet(session({ arrivalPending: true }), NOON + 7)).toMatchObject({
      arrivalPending: false,
      shownAt: NOON + 7,
    });
  });
});

describe('stored sessions and ledger of any shape', () => {
  const good = session();
  it.each([
    ['not JSON', '{', {}],
    ['a list', '[1]', {}],
    ['null', 'null', {}],
    [
      'mixed entries',
      JSON.stringify({
        '2026-01-15:dhuhr': good,
        '2026-01-15:asr': { ...good, key: 'other' },
        '2026-01-15:isha': { ...good, key: '2026-01-15:isha', end: 'soon' },
        '2026-01-15:fajr': { ...good, key: '2026-01-15:fajr', done: 'no' },
        '2026-01-15:maghrib': { ...good, key: '2026-01-15:maghrib', arrivalPending: 1 },
        __proto__: { ...good, key: '__proto__' },
      }),
      { '2026-01-15:dhuhr': good },
    ],
  ])('sessions: %s', (_name, text, expected) => {
    const read = readStrictFinalSessions(new MemoryStorage({ [SESSIONS_KEY]: text }));
    expect(read).toEqual(expected);
  });

  it.each([
    ['not a list', '{"at":1,"key":"k"}', []],
    ['not JSON', 'oops', []],
    [
      'mixed',
      '[{"at":1,"key":"k"},{"at":"1","key":"k"},{"at":2},null,5,{"at":3,"key":"c","minutes":"x"}]',
      [
        { at: 1, key: 'k' },
        { at: 3, key: 'c', minutes: 'x' },
      ],
    ],
  ])('ledger: %s', (_name, text, expected) => {
    expect(readStrictFinalUsage(new MemoryStorage({ [USAGE_KEY]: text }))).toEqual(expected);
  });

  it('counts only entries dated today in the zone, even those under 24 hours old', () => {
    const lateYesterday = Date.parse('2026-01-14T21:30:00Z'); // 23:30 in Cairo
    const usage = [
      { at: lateYesterday, key: 'a' },
      { at: NOON - MIN, key: 'checkpoint:1' },
    ];
    expect(remainingUnlocks(usage, NOON, ZONE, 2)).toBe(1);
    expect(remainingUnlocks(usage, NOON, ZONE, 0)).toBe(0);
  });
});

describe('granting an unlock', () => {
  const settings = { enabled: true, method: 'digits', minutes: 2, limit: 2 } as const;
  const base = (storage: MemoryStorage, over: Partial<GrantInput> = {}): GrantInput => ({
    session: session(),
    plan: { key: '2026-01-15:dhuhr' },
    now: NOON,
    settings,
    zone: ZONE,
    sessions: { '2026-01-15:dhuhr': session() },
    usage: [],
    preview: false,
    blocked: false,
    storage,
    ...over,
  });

  it('writes the ledger entry and the paused session', async () => {
    const storage = new MemoryStorage({ [USAGE_KEY]: '[]' });
    const outcome = await grantTemporaryUnlock(base(storage));
    expect(outcome.kind).toBe('granted');
    expect(readStrictFinalUsage(storage)).toEqual([
      { at: NOON, key: '2026-01-15:dhuhr', method: 'digits', minutes: 2 },
    ]);
    expect(readStrictFinalSessions(storage)['2026-01-15:dhuhr']).toMatchObject({ pauseUntil: NOON + 2 * MIN });
  });

  it('counts exits the checkpoint charged since the host last read the ledger', async () => {
    const charged = JSON.stringify([
      { at: NOON - 2 * MIN, key: 'checkpoint:1' },
      { at: NOON - MIN, key: 'x' },
    ]);
    const storage = new MemoryStorage({ [USAGE_KEY]: charged });
    const outcome = await grantTemporaryUnlock(base(storage));
    expect(outcome).toEqual({ kind: 'spent', usage: JSON.parse(charged) });
    expect(storage.getItem(SESSIONS_KEY)).toBeNull();
  });

  it.each([
    ['no session', { session: null }],
    ['a storage or sync error', { blocked: true }],
    ['a paused session', { session: session({ pauseUntil: NOON + MIN }) }],
    [
      'nothing left today',
      {
        usage: [
          { at: NOON, key: 'a' },
          { at: NOON, key: 'b' },
        ],
      },
    ],
    ['a limit of 0', { settings: { ...settings, limit: 0 } }],
  ])('refuses with %s', async (_name, over) => {
    const storage = new MemoryStorage();
    expect(await grantTemporaryUnlock(base(storage, over))).toEqual({ kind: 'refused' });
    expect(storage.writes).toBe(0);
  });

  it('gives the ledger its previous text back when the sessions cannot be written', async () => {
    const before = JSON.stringify([{ at: NOON - MIN, key: 'a' }]);
    const storage = new MemoryStorage({ [USAGE_KEY]: before });
    storage.refusedKeys.add(SESSIONS_KEY);
    expect(await grantTemporaryUnlock(base(storage))).toEqual({ kind: 'failed', message: GRANT_WRITE_FAILED_TEXT });
    expect(storage.getItem(USAGE_KEY)).toBe(before);
  });

  it('fails without touching the sessions when the ledger cannot be written', async () => {
    const storage = new MemoryStorage();
    storage.refusedKeys.add(USAGE_KEY);
    expect(await grantTemporaryUnlock(base(storage))).toEqual({ kind: 'failed', message: GRANT_WRITE_FAILED_TEXT });
    expect(storage.snapshot()).toEqual({});
  });

  it('drops old sessions and ledger entries when writing', async () => {
    const old = Date.parse('2026-01-12T10:00:00Z');
    const storage = new MemoryStorage({
      [USAGE_KEY]: JSON.stringify([
        { at: old, key: 'old' },
        { at: NOON - 47 * 60 * MIN, key: 'recent' },
      ]),
    });
    const sessions = {
      '2026-01-13:isha': session({ key: '2026-01-13:isha' }),
      '2026-01-14:isha': session({ key: '2026-01-14:isha' }),
      '2026-01-15:dhuhr': session(),
    };
    expect((await grantTemporaryUnlock(base(storage, { sessions }))).kind).toBe('granted');
    expect(readStrictFinalUsage(storage).map((e) => e.key)).toEqual(['recent', '2026-01-15:dhuhr']);
    expect(Object.keys(readStrictFinalSessions(storage))).toEqual(['2026-01-14:isha', '2026-01-15:dhuhr']);
  });

  it('keeps a preview in memory only', async () => {
    const storage = new MemoryStorage();
    const outcome = await grantTemporaryUnlock(base(storage, { preview: true }));
    expect(outcome).toMatchObject({ kind: 'granted', usage: [{ at: NOON, key: '2026-01-15:dhuhr' }] });
    expect(storage.writes).toBe(0);
  });
});

describe('charging an emergency exit', () => {
  const config = { timeZone: ZONE, strictFinalDailyLimit: 1 };

  it('charges once per countdown and refuses once the allowance is spent', async () => {
    const storage = new MemoryStorage();
    await chargeCheckpointUnlock(100, NOON, config, false, storage);
    await chargeCheckpointUnlock(100, NOON + MIN, config, false, storage);
    expect(readStrictFinalUsage(storage)).toEqual([{ at: NOON, key: 'checkpoint:100', method: 'confirm', minutes: 0 }]);
    await expect(chargeCheckpointUnlock(200, NOON + MIN, config, false, storage)).rejects.toThrow(EXITS_SPENT_TEXT);
  });

  it.each([
    ['a JSON value that is not a list', '{"a":1}', LEDGER_UNREADABLE_TEXT],
    ['text that is not JSON', 'nope', SyntaxError],
  ])('refuses %s', async (_name, text, error) => {
    const storage = new MemoryStorage({ [USAGE_KEY]: text });
    await expect(chargeCheckpointUnlock(1, NOON, config, false, storage)).rejects.toThrow(error);
  });

  it('refuses every real exit at a limit of 0 but charges a preview exit to its own ledger', async () => {
    const storage = new MemoryStorage();
    const none = { timeZone: ZONE, strictFinalDailyLimit: 0 };
    await expect(chargeCheckpointUnlock(1, NOON, none, false, storage)).rejects.toThrow(EXITS_SPENT_TEXT);
    await chargeCheckpointUnlock(1, NOON, none, true, storage);
    await chargeCheckpointUnlock(2, NOON, none, true, storage);
    expect(JSON.parse(storage.getItem(CHECKPOINT_PREVIEW_USAGE_KEY)!)).toEqual([
      { at: NOON, key: 'checkpoint:2', method: 'confirm', minutes: 0 },
    ]);
    expect(storage.getItem(USAGE_KEY)).toBeNull();
  });

  it('uses Cairo and a limit of 2 without a configuration', async () => {
    const storage = new MemoryStorage();
    await chargeCheckpointUnlock(1, NOON, null, false, storage);
    await chargeCheckpointUnlock(2, NOON, null, false, storage);
    await expect(chargeCheckpointUnlock(3, NOON, null, false, storage)).rejects.toThrow(EXITS_SPENT_TEXT);
  });

  it('reads and writes the ledger only while holding its web lock', async () => {
    // A lock manager that runs one holder at a time, as the browser's does across windows.
    const held: string[] = [];
    let tail = Promise.resolve();
    const locks = {
      request: (name: string, body: () => Promise<unknown>) => {
        const run = tail.then(async () => {
          held.push(name);
          try {
            return await body();
          } finally {
            held.pop();
          }
        });
        tail = run.then(
          () => undefined,
          () => undefined,
        );
        return run;
      },
    };
    const storage = new MemoryStorage();
    const seen: string[][] = [];
    const getItem = storage.getItem.bind(storage);
    storage.getItem = (key) => {
      if (key === USAGE_KEY) seen.push([...held]);
      return getItem(key);
    };
    vi.stubGlobal('navigator', { locks });
    try {
      const wide = { timeZone: ZONE, strictFinalDailyLimit: 10 };
      await Promise.all([1, 2, 3].map((start) => chargeCheckpointUnlock(start, NOON, wide, false, storage)));
    } finally {
      vi.unstubAllGlobals();
    }
    expect(seen.length).toBeGreaterThanOrEqual(3);
    expect(seen.every((holders) => holders.length === 1 && holders[0] === USAGE_KEY)).toBe(true);
    expect(readStrictFinalUsage(storage)).toHaveLength(3);
  });
});

describe('challenge', () => {
  it('draws five digits, leading zeros kept', () => {
    expect(makeChallengeDigits((v) => v.fill(10))).toBe('00000');
    expect(makeChallengeDigits((v) => Object.assign(v, [1, 12, 23, 4294967295, 9]))).toBe('12359');
    expect(makeChallengeDigits()).toMatch(/^[0-9]{5}$/);
  });

  it.each([
    ['digits', ' ١٢٣٤٥ ', '12345', true],
    ['digits', '۱۲۳۴۵', '12345', true],
    ['digits', '١٢ ٣٤٥', '12345', false],
    ['digits', '1234', '01234', false],
    ['digits', '01234', '01234', true],
    ['digits', '', '', false],
    ['digits', '1234', '1234', false],
    ['digits', '123456', '123456', false],
    ['word', ' ولسك ', '', true],
    ['word', 'ولس ك', '', false],
    ['confirm', '', '', true],
  ])('%s: typed %j against %j', (method, typed, shown, expected) => {
    expect(challengePassed(method, typed, shown)).toBe(expected);
  });

  it('normalises only the ends and the digits', () => {
    expect(normalizeChallengeInput('  a ٠٩ ۰۹ b  ')).toBe('a 09 09 b');
  });
});

describe('figures', () => {
  it.each([
    [1, '0:01'],
    [-5000, '0:00'],
    [60_000, '1:00'],
    [245_000, '4:05'],
    [4_530_000, '75:30'],
    [Number.NaN, '0:00'],
  ])('formatMinutesSeconds(%d) = %s', (ms, text) => {
    expect(formatMinutesSeconds(ms)).toBe(text);
  });

  it.each([
    [1, 'لدقيقة'],
    [2, 'لدقيقتين'],
    [3, 'لمدة ٣ دقائق'],
    [5, 'لمدة ٥ دقائق'],
  ])('unlockDurationText(%d)', (minutes, text) => {
    expect(unlockDurationText(minutes)).toBe(text);
  });
});
