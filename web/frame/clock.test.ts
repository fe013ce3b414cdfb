import { describe, expect, it } from 'vitest';

import { clockGate, everyAlignedWhileVisible, type VisibilitySource } from './clock';
import type { TickTimers } from './ticks';

const minuteKey = (instant: number) => String(Math.floor(instant / 60_000));

describe('the page clock while hidden', () => {
  it.each([
    // hidden, shown instant, tick instant, commits
    [true, 600_000, 601_000, false],
    [true, 600_000, 659_999, false],
    [true, 659_000, 660_000, true],
    [true, 600_000, 600_000 + 3_600_000, true],
    [false, 600_000, 601_000, true],
    [false, 600_000, 600_000, true],
  ])('hidden %s, on screen %d, tick at %d: commits %s', (hidden, shown, tick, commits) => {
    const gate = clockGate();
    gate.keyBy(minuteKey);
    gate.shown(shown);
    expect(gate.commits(hidden, tick)).toBe(commits);
  });

  it('a page that shows nothing counting keys its visible ticks too', () => {
    const gate = clockGate();
    gate.keyBy(minuteKey, true);
    gate.shown(600_000);
    expect([gate.commits(false, 601_000), gate.commits(false, 660_000)]).toEqual([false, true]);
    gate.keyBy(minuteKey);
    expect(gate.commits(false, 601_000)).toBe(true);
  });

  it('commits every tick until the page gives its key', () => {
    const gate = clockGate();
    gate.shown(1_000);
    expect(gate.commits(true, 1_001)).toBe(true);
  });

  it('keys the instant on screen again when the key or the instant changes', () => {
    const gate = clockGate();
    gate.keyBy(() => 'ended');
    gate.shown(600_000);
    expect(gate.commits(true, 601_000)).toBe(false);
    // New inputs (a session that shows until 600.5 s) make the instant on screen read differently: the
    // tick compares against that, not against the key kept from before, which it happens to equal.
    gate.keyBy((instant) => (instant < 600_500 ? 'showing' : 'ended'));
    expect(gate.commits(true, 601_000)).toBe(true);
    gate.shown(601_000);
    expect(gate.commits(true, 602_000)).toBe(false);
  });
});

describe('when the page clock wakes next', () => {
  const nextMinute = (instant: number) => Math.floor(instant / 60_000) * 60_000 + 60_000;
  it.each([
    // hidden, a key change function given, the tick's instant, the wake
    ['hidden, nothing changed: the next change of the key', true, true, 601_000, 660_000],
    ['hidden, the key already changed: the next tick', true, true, 660_500, -Infinity],
    ['visible: every tick', false, true, 601_000, -Infinity],
    ['hidden without a change function: every tick', true, false, 601_000, -Infinity],
  ])('%s', (_name, hidden, withChange, instant, wake) => {
    const gate = clockGate();
    gate.keyBy(minuteKey, false, withChange ? nextMinute : undefined);
    gate.shown(600_000);
    expect(gate.wakeAt(hidden, instant)).toBe(wake);
  });

  it('a page that shows nothing counting sleeps while visible too', () => {
    const gate = clockGate();
    gate.keyBy(minuteKey, true, nextMinute);
    gate.shown(600_000);
    expect(gate.wakeAt(false, 600_100)).toBe(660_000);
  });
});

// A document whose visibility the test sets, and timers whose clock the test moves.
function fakeDocument(state: DocumentVisibilityState) {
  const target = new EventTarget();
  const source = {
    visibilityState: state,
    addEventListener: (type: string, listener: () => void) => target.addEventListener(type, listener),
    removeEventListener: (type: string, listener: () => void) => target.removeEventListener(type, listener),
  };
  return {
    source: source as VisibilitySource,
    set(next: DocumentVisibilityState) {
      source.visibilityState = next;
      target.dispatchEvent(new Event('visibilitychange'));
    },
  };
}

function fakeTimers(start: number) {
  let now = start;
  const pending = new Set<{ run: () => void; at: number }>();
  const timers: TickTimers = {
    now: () => now,
    setTimeout: (run, ms) => {
      const timer = { run, at: now + ms };
      pending.add(timer);
      return timer;
    },
    clearTimeout: (handle) => {
      pending.delete(handle as { run: () => void; at: number });
    },
  };
  return {
    timers,
    pending: () => pending.size,
    advanceTo(at: number) {
      for (;;) {
        const next = [...pending].filter((t) => t.at <= at).sort((a, b) => a.at - b.at)[0];
        if (!next) break;
        pending.delete(next);
        now = next.at;
        next.run();
      }
      now = at;
    },
  };
}

describe('ticks only while the document is visible', () => {
  it('runs at once and on the grid while visible, nothing while hidden, at once when shown again', () => {
    const doc = fakeDocument('hidden');
    const t = fakeTimers(10_100);
    const runs: number[] = [];
    const stop = everyAlignedWhileVisible(500, () => runs.push(t.timers.now()), doc.source, t.timers);
    t.advanceTo(12_000);
    expect(runs).toEqual([]);
    expect(t.pending()).toBe(0);

    doc.set('visible');
    t.advanceTo(13_000);
    expect(runs).toEqual([12_000, 12_500, 13_000]);

    doc.set('hidden');
    t.advanceTo(20_000);
    expect(runs).toHaveLength(3);
    expect(t.pending()).toBe(0);

    t.advanceTo(20_200);
    doc.set('visible');
    // A second "visible" while already ticking starts no second series.
    doc.set('visible');
    t.advanceTo(21_000);
    expect(runs.slice(3)).toEqual([20_200, 20_500, 21_000]);

    stop();
    doc.set('hidden');
    doc.set('visible');
    t.advanceTo(30_000);
    expect(runs).toHaveLength(6);
    expect(t.pending()).toBe(0);
  });
});
