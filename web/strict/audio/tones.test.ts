import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// A stand-in audio context: its clock follows the (fake) wall clock, nodes accept every call.
class FakeContext {
  static made: FakeContext[] = [];
  state: 'running' | 'suspended' = 'suspended';
  suspends = 0;
  private readonly born = Date.now();
  readonly destination = {};
  constructor() {
    FakeContext.made.push(this);
  }
  get currentTime() {
    return (Date.now() - this.born) / 1000;
  }
  resume() {
    this.state = 'running';
    return Promise.resolve();
  }
  suspend() {
    this.suspends += 1;
    this.state = 'suspended';
    return Promise.resolve();
  }
  private node() {
    const param = { setValueAtTime() {}, linearRampToValueAtTime() {}, exponentialRampToValueAtTime() {} };
    return { gain: param, frequency: param, type: '', connect() {}, disconnect() {}, start() {}, stop() {} };
  }
  createGain() {
    return this.node();
  }
  createOscillator() {
    return this.node();
  }
}

describe('the shared audio context between sounds', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.resetModules();
    FakeContext.made = [];
    vi.stubGlobal('AudioContext', FakeContext);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('is suspended a moment after the last sound ends and runs again for the next one', async () => {
    const { playAttentionTone, playBell, IDLE_SUSPEND_MS } = await import('./tones');
    await playBell(); // 2.8 s
    const [context] = FakeContext.made;
    expect(context.state).toBe('running');
    await vi.advanceTimersByTimeAsync(1000);
    await playAttentionTone('prepare'); // ends well before the bell: the bell's end still counts
    await vi.advanceTimersByTimeAsync(1800 + IDLE_SUSPEND_MS - 50);
    expect(context.state).toBe('running');
    await vi.advanceTimersByTimeAsync(100);
    expect(context.state).toBe('suspended');
    expect(context.suspends).toBe(1);

    await playAttentionTone('entry');
    expect(context.state).toBe('running');
    expect(FakeContext.made).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(500 + IDLE_SUSPEND_MS + 10);
    expect(context.state).toBe('suspended');
  });

  it('is suspended again after a resume with nothing to play (a gesture that unlocks sound)', async () => {
    const { resumeAudio, IDLE_SUSPEND_MS } = await import('./tones');
    await resumeAudio();
    const [context] = FakeContext.made;
    expect(context.state).toBe('running');
    await vi.advanceTimersByTimeAsync(IDLE_SUSPEND_MS + 10);
    expect(context.state).toBe('suspended');
  });
});
