// A stand-in of the engine's Animation for the steppers' tests: its timing, and what was done to it.
export class FakeAnimation {
  playState: AnimationPlayState = 'running';
  /** The times it was set to, in order. */
  readonly times: number[] = [];
  /** The page clock's readings at which it was set (with `clock`). */
  readonly setAt: number[] = [];
  finished = 0;
  readonly effect: { getComputedTiming: () => ComputedEffectTiming };

  constructor(
    timing: { delay: number; activeDuration: number },
    private readonly clock: () => number = () => 0,
  ) {
    const endTime = timing.delay + timing.activeDuration;
    this.effect = { getComputedTiming: () => ({ ...timing, endTime }) };
  }

  pause(): void {
    this.playState = 'paused';
  }

  finish(): void {
    this.finished += 1;
    this.playState = 'finished';
  }

  set currentTime(t: number) {
    this.times.push(t);
    this.setAt.push(this.clock());
  }
}

export const asAnimations = (fakes: readonly FakeAnimation[]) => fakes as unknown as readonly Animation[];
