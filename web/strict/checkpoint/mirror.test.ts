import { describe, expect, it } from 'vitest';

import { GoHintMirror, type GoHintState } from './mirror';

// A mirror on a hand-driven clock whose host calls stay open until the test settles them.
function harness() {
  let now = 0;
  const timers: { at: number; run: () => void }[] = [];
  const sent: { args: Record<string, unknown>; settle: (ok: boolean) => void }[] = [];
  const working: boolean[] = [];
  const mirror = new GoHintMirror({
    invoke: (_command, args) =>
      new Promise((resolve, reject) => {
        sent.push({ args, settle: (ok) => (ok ? resolve(null) : reject(new Error('timer not found'))) });
      }),
    onWorking: (ok) => working.push(ok),
    now: () => now,
    later: (run, ms) => {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return () => timers.splice(timers.indexOf(timer), 1);
    },
  });
  const tick = async (ms: number) => {
    now += ms;
    for (const t of timers.filter((x) => x.at <= now)) {
      timers.splice(timers.indexOf(t), 1);
      t.run();
    }
    await Promise.resolve();
  };
  const settle = async (ok: boolean) => {
    sent.at(-1)!.settle(ok);
    for (let i = 0; i < 3; i += 1) await Promise.resolve();
  };
  return { mirror, sent, working, tick, settle };
}

const state = (progress: number, visible = true, message = 'كمّل الضغط… ٥'): GoHintState => ({
  visible,
  progress,
  message,
});

describe('the go hint mirror', () => {
  it('sends one state at a time, the latest one, and never the same state twice', async () => {
    const h = harness();
    h.mirror.update(state(0, false, 'اضغط باستمرار ٥ ثوانٍ'));
    h.mirror.update(state(0.1));
    h.mirror.update(state(0.2));
    expect(h.sent.map((s) => s.args)).toEqual([{ visible: false, progress: 0, message: 'اضغط باستمرار ٥ ثوانٍ' }]);
    await h.settle(true);
    // the next send waits for its 50 ms and takes the state of that moment
    expect(h.sent).toHaveLength(1);
    h.mirror.update(state(0.3));
    await h.tick(50);
    expect(h.sent.map((s) => s.args.progress)).toEqual([0, 0.3]);
    await h.settle(true);
    h.mirror.update(state(0.3));
    await h.tick(100);
    expect(h.sent).toHaveLength(2);
    expect(h.working).toEqual([true, true]);
  });

  it('a failed send marks the hint failed and is not repeated; a later success marks it working', async () => {
    const h = harness();
    h.mirror.update(state(0.5));
    await h.settle(false);
    await h.tick(100);
    expect(h.sent).toHaveLength(1);
    expect(h.working).toEqual([false]);
    h.mirror.update(state(0.6));
    await h.tick(0);
    await h.settle(true);
    expect(h.working).toEqual([false, true]);
  });

  it('when the go button goes away the hint is hidden, after a send still running', async () => {
    const h = harness();
    h.mirror.update(state(0.9));
    h.mirror.close();
    expect(h.sent).toHaveLength(1);
    await h.settle(true);
    expect(h.sent.map((s) => s.args)).toEqual([state(0.9), { visible: false, progress: 0, message: '' }]);
    expect(h.working).toEqual([]);
    h.mirror.update(state(1));
    await h.tick(100);
    expect(h.sent).toHaveLength(2);
  });

  it('closing while idle hides at once and drops a send that was waiting for its turn', async () => {
    const h = harness();
    h.mirror.update(state(0.1));
    await h.settle(true);
    h.mirror.update(state(0.2));
    h.mirror.close();
    await h.tick(100);
    expect(h.sent.map((s) => s.args)).toEqual([state(0.1), { visible: false, progress: 0, message: '' }]);
  });
});
