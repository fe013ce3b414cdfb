// The two synthesised tones, played in the page on one shared audio context: the gentle bell (a new
// reminder, the listen buttons) and the attention tone (a widget's or the checkpoint's attention
// moment). This module imports nothing, so that the tones can be rendered offline on their own.

export const AUDIO_REQUIRES_INTERACTION = 'Audio requires interaction';

/** How long `resumeAudio` waits for a suspended context to run before the tone gives up. */
const RESUME_WAIT_MS = 300;
/**
 * How long after its last sound the shared context is suspended: a running context keeps an output
 * stream open and the audio service mixing silence, which costs a few percent of a core all day.
 */
export const IDLE_SUSPEND_MS = 1000;

let shared: AudioContext | null = null;
let soundsEndAt = 0; // on the context's clock, seconds
let idleTimer: ReturnType<typeof setTimeout> | null = null;
let suspending: Promise<void> | null = null;

// Suspends the context once everything scheduled on it has ended (a later sound pushes this back).
function suspendWhenQuiet(context: AudioContext, endsAt: number): void {
  soundsEndAt = Math.max(soundsEndAt, endsAt);
  if (idleTimer !== null) clearTimeout(idleTimer);
  const wait = Math.max(0, (soundsEndAt - context.currentTime) * 1000) + IDLE_SUSPEND_MS;
  idleTimer = setTimeout(() => {
    idleTimer = null;
    if (context.currentTime < soundsEndAt) {
      suspendWhenQuiet(context, soundsEndAt);
      return;
    }
    if (context.state !== 'running') return;
    suspending = context
      .suspend()
      .catch(() => undefined)
      .finally(() => {
        suspending = null;
      });
  }, wait);
}

/** Creates the page's audio context on first use and resumes it when suspended. */
export async function resumeAudio(): Promise<void> {
  shared ??= new AudioContext();
  if (suspending) await suspending;
  if (shared.state === 'suspended') {
    // without the user's permission to play, resume() stays pending: wait a moment, never forever
    await Promise.race([shared.resume(), new Promise((resolve) => setTimeout(resolve, RESUME_WAIT_MS))]);
  }
  if (shared.state === 'running') suspendWhenQuiet(shared, shared.currentTime);
}

async function runningContext(): Promise<AudioContext> {
  await resumeAudio();
  if (!shared || shared.state !== 'running') throw new Error(AUDIO_REQUIRES_INTERACTION);
  return shared;
}

/** The bell from `t` on the context's clock: three sine partials under one master envelope. */
export function scheduleBell(context: BaseAudioContext, t: number, onFinished?: (release: () => void) => void): void {
  const master = context.createGain();
  master.gain.setValueAtTime(0.0001, t);
  master.gain.linearRampToValueAtTime(0.095, t + 0.05);
  master.gain.exponentialRampToValueAtTime(0.0001, t + 2.5);
  master.connect(context.destination);
  const partials: ReadonlyArray<readonly [number, number, number]> = [
    [432, 0.75, 2.4],
    [864, 0.28, 1.6],
    [540, 0.2, 1.8],
  ];
  for (const [frequency, peak, fadeEnd] of partials) {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'sine';
    oscillator.frequency.setValueAtTime(frequency, t);
    gain.gain.setValueAtTime(peak, t);
    gain.gain.exponentialRampToValueAtTime(0.0008, t + fadeEnd);
    oscillator.connect(gain);
    gain.connect(master);
    oscillator.onended = () => {
      oscillator.disconnect();
      gain.disconnect();
    };
    oscillator.start(t);
    oscillator.stop(t + 2.6);
  }
  onFinished?.(() => master.disconnect());
}

/** The note frequencies of an attention tone. */
export function attentionNotes(kind: string): number[] {
  return kind === 'prepare' ? [660, 880] : [540];
}

export function attentionPeak(strength: string): number {
  return strength === 'clear' ? 0.075 : 0.035;
}

/** The attention tone from `t`: its notes 0.22 s apart, each a short sine swell straight to the output. */
export function scheduleAttentionTone(context: BaseAudioContext, t: number, kind: string, strength: string): void {
  const peak = attentionPeak(strength);
  attentionNotes(kind).forEach((frequency, i) => {
    const s = t + 0.22 * i;
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = 'sine';
    oscillator.frequency.setValueAtTime(frequency, s);
    gain.gain.setValueAtTime(0.0001, s);
    gain.gain.linearRampToValueAtTime(peak, s + 0.03);
    gain.gain.exponentialRampToValueAtTime(0.0001, s + 0.45);
    oscillator.connect(gain);
    gain.connect(context.destination);
    oscillator.onended = () => {
      oscillator.disconnect();
      gain.disconnect();
    };
    oscillator.start(s);
    oscillator.stop(s + 0.5);
  });
}

/** Plays the bell; fails with "Audio requires interaction" when the context cannot run. */
export async function playBell(): Promise<void> {
  const context = await runningContext();
  scheduleBell(context, context.currentTime, (release) => setTimeout(release, 2800));
  suspendWhenQuiet(context, context.currentTime + 2.8);
}

/** Plays the attention tone; fails as `playBell` does. */
export async function playAttentionTone(kind: string, strength = 'gentle'): Promise<void> {
  const context = await runningContext();
  scheduleAttentionTone(context, context.currentTime, kind, strength);
  suspendWhenQuiet(context, context.currentTime + 0.22 * (attentionNotes(kind).length - 1) + 0.5);
}
