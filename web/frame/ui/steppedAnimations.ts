// Animations set in steps instead of at every vsync. Each frame of a window is composited whole in
// software and copied whole, so an animation left running costs a whole-window frame at every vsync, even
// one that moves a few pixels. Held paused and set to the time since their start a few times a second, the
// same keyframes and easing draw the same places at a fraction of the frames.
//
// The steps fall on one grid, the wall clock's multiples of the step (the grid the page clocks tick on,
// frame/ticks.ts), so animations stepped apart at the same rate (the celebration's overlay, the star it
// celebrates, the toast of the save) change in the same frames instead of each adding its own, and a
// countdown that turns with the second under them turns in a frame of theirs. Their times are counted on
// the steady clock.

/** The milliseconds to the next step, from the time since the start. */
export type StepRate = (elapsed: number) => number;

function endOf(animation: Animation): number {
  const end = Number(animation.effect?.getComputedTiming().endTime ?? Infinity);
  return Number.isNaN(end) ? Infinity : end;
}

/**
 * Holds `animations` paused and sets them to the time since now (on `now`, a steady clock) at once and
 * then on each step (at the multiples of the step on `wall`, the wall clock), finishing each one once its
 * end is reached, until none is left or the returned function is called. An animation that its style has
 * cancelled meanwhile (a transition replaced) is left alone.
 */
export function stepHeldAnimations(
  animations: readonly Animation[],
  rate: StepRate,
  now: () => number = () => performance.now(),
  wall: () => number = () => Date.now(),
): () => void {
  let held = animations.filter((animation) => animation.playState !== 'idle');
  if (held.length === 0) return () => {};
  const origin = now();
  let timer = 0;
  const step = () => {
    const elapsed = now() - origin;
    held = held.filter((animation) => {
      if (animation.playState === 'idle') return false;
      if (elapsed >= endOf(animation)) {
        animation.finish();
        return false;
      }
      animation.currentTime = elapsed;
      return true;
    });
    if (held.length === 0) return;
    const every = rate(elapsed);
    timer = window.setTimeout(step, every - (wall() % every));
  };
  for (const animation of held) animation.pause();
  step();
  return () => window.clearTimeout(timer);
}

/**
 * `stepHeldAnimations` over the animations running on `element` now (with `subtree`, on its descendants
 * and pseudo-elements too); nothing where the engine has no animations or none runs.
 */
export function stepAnimationsOf(
  element: Element | null | undefined,
  rate: StepRate,
  subtree = false,
  now?: () => number,
  wall?: () => number,
): () => void {
  if (!element || typeof element.getAnimations !== 'function') return () => {};
  return stepHeldAnimations(element.getAnimations({ subtree }), rate, now, wall);
}
