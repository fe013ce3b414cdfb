// The bubble's entry and exit in steps. Its clip is not animated by the compositor: every frame of the
// running animation paints the bubble again and composites and copies its window whole, and its easing
// (cubic-bezier(.23,1,.32,1), bubble.ts) moves the clip's edge by most of the way in the first few
// hundred milliseconds and by less than a pixel a frame after that. So the animation is held paused and
// set only at the instants its edge has moved another device pixel, at most once a frame: the same
// places, at a fraction of the frames.
import { bezier, solve } from '../countdown/pulse';
import { bubbleAnimationMs, type BubbleMotion } from './bubble';

const X1 = 0.23;
const Y1 = 1;
const X2 = 0.32;
const Y2 = 1;
/** Steps closer than a frame share it. */
export const BUBBLE_FRAME_MS = 16;

/** The time (a fraction of the animation) at which its eased progress reaches `y`. */
function timeAt(y: number): number {
  return bezier(
    X1,
    X2,
    solve(y, (v) => bezier(Y1, Y2, v)),
  );
}

/**
 * The times, in ms into the animation, at which its clip's edge has moved another device pixel over a
 * travel of `travelPx` device pixels, none closer than a frame to the one before; from 0 to the end.
 */
export function bubbleStepTimes(travelPx: number, durationMs = bubbleAnimationMs): number[] {
  const levels = Math.max(1, Math.ceil(travelPx));
  const times = [0];
  for (let k = 1; k <= levels; k += 1) {
    const at = Math.round(timeAt(k / levels) * durationMs);
    if (at - times[times.length - 1] >= BUBBLE_FRAME_MS) times.push(at);
  }
  if (times[times.length - 1] < durationMs) times[times.length - 1] = durationMs;
  return times;
}

/** How far, in device pixels, the clip's edge of `motion` travels over a bubble of this box. */
export function bubbleTravelPx(motion: BubbleMotion, width: number, height: number, ratio: number): number {
  return (motion === 'reveal' ? height : width) * (ratio || 1);
}

export interface SteppedBubble {
  /** Plays it back from where it is to its start, as Animation.reverse does. */
  reverse(): void;
  cancel(): void;
}

/**
 * Plays `animation` (held paused here) forward from its start by setting it at `times` (bubbleStepTimes),
 * each at its instant on the steady clock `now`, until cancel.
 */
export function stepBubble(
  animation: Animation,
  times: readonly number[],
  now: () => number = () => performance.now(),
): SteppedBubble {
  const end = times[times.length - 1];
  let origin = now();
  let direction = 1;
  let timer = 0;
  // Where the animation is at the present instant: forward from `origin`, or back towards 0.
  const position = () => Math.min(end, Math.max(0, direction * (now() - origin)));
  const step = () => {
    const at = position();
    animation.currentTime = at;
    const next = direction > 0 ? times.find((t) => t > at) : [...times].reverse().find((t) => t < at);
    if (next === undefined) return;
    timer = window.setTimeout(step, Math.max(1, Math.abs(next - at)));
  };
  animation.pause();
  step();
  return {
    reverse() {
      const at = position();
      window.clearTimeout(timer);
      // From here back: position() = origin - now() counts down from `at`.
      direction = -1;
      origin = now() + at;
      step();
    },
    cancel() {
      window.clearTimeout(timer);
      animation.cancel();
    },
  };
}
