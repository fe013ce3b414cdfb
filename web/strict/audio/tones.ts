// The two synthesised tones, played in the page on one shared audio context: the gentle bell (a new
// reminder, the listen buttons) and the attention tone (a widget's or the checkpoint's attention
// moment). This module imports nothing, so that the tones can be rendered offline on their own.

export type AttentionKind = 'prepare' | 'entry';
export const AUDIO_REQUIRES_INTERACTION = 'Audio requires interaction';

/** How long `resumeAudio` waits for a suspended context to run before the tone gives up. */
const RESUME_WAIT_MS = 300;

let shared: AudioContext | null = null;

/** Creates the page's audio context on first use and resumes it when suspended. */
export async function resumeAudio(): Promise<void> {
  shared ??= new AudioContext();
  if (shared.state !== 'suspended') return;
  // without the user's permission to play, resume() stays pending: wait a moment, never forever
  await Promise.race([shared.resume(), new Promise((resolve) => setTimeout(resolve, RESUME_WAIT_MS))]);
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
}

/** Plays the attention tone; fails as `playBell` does. */
export async function playAttentionTone(kind: string, strength = 'gentle'): Promise<void> {
  const context = await runningContext();
  scheduleAttentionTone(context, context.currentTime, kind, strength);
}
