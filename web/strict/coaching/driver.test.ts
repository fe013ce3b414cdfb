import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import type { CountdownSource } from '../preview';
import { readCoachingBubble } from './bubble';
import { bubbleLifetimeMs, CoachingBubbleDriver, type DriverDeps } from './driver';
import { contentLibraryKey } from '../../prayer/content/library';
import { coachingMessages, twoMinutesText } from './texts';

const MIN = 60_000;
const S = 10_000_000;
const live: CountdownSource = { start: S, ready: S + 15 * MIN, adhan: S + 25 * MIN, name: 'العصر' };

function harness(initial: Record<string, string> = {}) {
  const storage = new MemoryStorage(initial);
  const calls: Array<Record<string, unknown>> = [];
  let failNext = 0;
  const deps: DriverDeps = {
    loadBridge: () => Promise.resolve(),
    invoke: async (_command, args) => {
      if (failNext > 0) {
        failNext -= 1;
        throw new Error('coaching window not found');
      }
      calls.push(args);
      return null;
    },
    storage: () => storage,
    random: () => 0,
  };
  const driver = new CoachingBubbleDriver(deps);
  return {
    storage,
    calls,
    driver,
    failHost: (n: number) => (failNext = n),
    tick: (t: number, source: CountdownSource | null = live, active = true) => driver.react(source, t, active, 'ring'),
  };
}

describe('bubbleLifetimeMs', () => {
  it.each([
    ['a 40-character live text', 'ا'.repeat(40), false, 6, 6000 + 2880],
    ['a 100-character live text', 'ا'.repeat(100), false, 6, 8500 + 2880],
    ['a 130-character live text', 'ا'.repeat(130), false, 6, 10_000 + 2880],
    ['a long duration', 'ا'.repeat(130), false, 15, 15_000 + 2880],
    ['a preview text', 'ا'.repeat(130), true, 15, 3000 + 2880],
  ])('%s', (_name, text, preview, duration, expected) => {
    expect(bubbleLifetimeMs(text, preview, duration)).toBe(expected);
  });
});

describe('coachingBubbleDriver', () => {
  it('writes a text at the start, keeps the bubble shown while it lasts, then hides it once', async () => {
    const h = harness({ 'salvek.coachingAppearance': JSON.stringify({ shape: 'speech' }) });
    await h.tick(S);
    const bubble = readCoachingBubble(h.storage);
    expect(bubble).toMatchObject({ variant: 'ring', start: S });
    expect(coachingMessages.intention).toContain(bubble?.text);
    const until = bubble?.until ?? 0;
    expect(until).toBe(S + bubbleLifetimeMs(bubble?.text ?? '', false, 6));
    await h.tick(S + 250);
    await h.tick(until);
    await h.tick(until + 250);
    expect(h.calls).toEqual([
      { variant: 'ring', visible: true, shape: 'speech' },
      { variant: 'ring', visible: true, shape: 'speech' },
      { variant: 'ring', visible: false, shape: 'speech' },
    ]);
    await h.tick(S + 3 * MIN);
    expect(coachingMessages.finish).toContain(readCoachingBubble(h.storage)?.text);
  });

  it('hides its bubble when the widget stops counting, and asks again after a failed request', async () => {
    const h = harness();
    await h.tick(S);
    h.failHost(1);
    await h.tick(S + 250, live, false);
    expect(h.calls).toHaveLength(1);
    await h.tick(S + 500, null, true);
    expect(h.calls.at(-1)).toEqual({ variant: 'ring', visible: false });
    await h.tick(S + 750, null, true);
    expect(h.calls).toHaveLength(2);
  });

  it('lets a slot pass without a bubble when the bubble cannot be stored', async () => {
    const h = harness();
    h.storage.refusedKeys.add('salvek.coachingBubble');
    await h.tick(S);
    await h.tick(S + 250);
    expect(h.calls).toEqual([]);
    expect(h.driver.record.lastKey).toBe(`${S}:work:0`);
  });

  it('shows the two-minute text to a widget that has counted since before the near window', async () => {
    const h = harness();
    await h.tick(S + 13 * MIN);
    expect(readCoachingBubble(h.storage)?.text).toBe(twoMinutesText);

    const late = harness();
    await late.tick(live.ready - 90_000);
    const text = readCoachingBubble(late.storage)?.text;
    expect(coachingMessages.near.slice(1)).toContain(text);

    const hidden = harness({ [contentLibraryKey('coaching')]: JSON.stringify({ disabled: ['coach:near:0'] }) });
    await hidden.tick(S + 13 * MIN);
    expect(coachingMessages.near.slice(1)).toContain(readCoachingBubble(hidden.storage)?.text);
  });

  it('takes over the bubble of its own countdown after a reload, and not another widget’s', async () => {
    const h = harness({
      'salvek.coachingBubble': JSON.stringify({ text: 'x', until: S + 5000, variant: 'ring', start: S }),
    });
    h.driver.record.lastKey = `${S}:work:0`; // the slot's text is already on screen
    h.driver.record.start = S;
    await h.tick(S + 1000);
    expect(h.calls).toEqual([{ variant: 'ring', visible: true, shape: 'note' }]);

    const other = harness({
      'salvek.coachingBubble': JSON.stringify({ text: 'x', until: S + 5000, variant: 'classic', start: S }),
    });
    other.driver.record.lastKey = `${S}:work:0`;
    other.driver.record.start = S;
    await other.tick(S + 1000);
    expect(other.calls).toEqual([]);
  });

  it('forgets the used texts with a new countdown and gives up a superseded reaction', async () => {
    const h = harness();
    await h.tick(S);
    const next = { ...live, start: S + 1 };
    await h.tick(S + 1, next);
    expect(h.driver.record.used.size).toBe(1);
    expect(h.driver.record.start).toBe(S + 1);

    let release!: () => void;
    const slow = harness();
    slow.driver['deps'].loadBridge = () => new Promise<void>((resolve) => (release = resolve));
    const first = slow.tick(S);
    slow.driver['deps'].loadBridge = () => Promise.resolve();
    const second = slow.tick(S + 250);
    release();
    await Promise.all([first, second]);
    expect(slow.calls).toHaveLength(1);
  });
});
