// The urgent clock's pulse: from its scale to 0.045 above it and back in 1.5 s cycles, ease-in-out each
// way. It is drawn in steps of about half a device pixel of the clock's farthest edge, each one set at the
// instant the eased curve reaches it, rather than as a running animation: the widget windows are composited
// in software, so every animation frame of a window costs its whole pipeline (about 3 ms of CPU across the
// renderer and the host), and an endless animation at 60 frames a second cost a fifth of a core. Between
// steps no animation runs and the engine asks for no frame.

export const PULSE_CYCLE_MS = 1500;
/** How far above the clock's scale the pulse reaches. */
export const PULSE_RISE = 0.045;
/** The drawn move of one step, in device pixels. */
const PULSE_STEP_PX = 0.5;
/** Steps up (and down) when the clock's size is not known. */
const UNMEASURED_LEVELS = 8;

// CSS ease-in-out, cubic-bezier(0.42, 0, 0.58, 1): the curve's y where its x is `x`.
const X1 = 0.42;
const X2 = 0.58;
export const bezier = (a: number, b: number, u: number) =>
  3 * (1 - u) * (1 - u) * u * a + 3 * (1 - u) * u * u * b + u ** 3;

export function solve(target: number, of: (u: number) => number): number {
  let lo = 0;
  let hi = 1;
  for (let i = 0; i < 40; i += 1) {
    const mid = (lo + hi) / 2;
    if (of(mid) < target) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

export function easeInOut(x: number): number {
  const u = solve(x, (v) => bezier(X1, X2, v));
  return bezier(0, 1, u);
}

/** The x at which ease-in-out reaches `y`. */
function easeInOutAt(y: number): number {
  return bezier(
    X1,
    X2,
    solve(y, (v) => bezier(0, 1, v)),
  );
}

/** How many steps the pulse takes each way at this size of the clock (device pixels per unit of scale). */
export function pulseLevels(devicePxPerScale: number): number {
  if (!(devicePxPerScale > 0)) return UNMEASURED_LEVELS;
  return Math.max(1, Math.round((PULSE_RISE * devicePxPerScale) / PULSE_STEP_PX));
}

export interface PulseStep {
  /** Milliseconds into the cycle. */
  at: number;
  /** 0 (the clock's own scale) to `levels` (0.045 above it). */
  level: number;
}

/**
 * One cycle's steps in order: level 0 at 0 ms, then each level at the instant the curve passes halfway
 * to it, up to the top at half the cycle and down again.
 */
export function pulseSchedule(levels: number): PulseStep[] {
  const half = PULSE_CYCLE_MS / 2;
  const steps: PulseStep[] = [{ at: 0, level: 0 }];
  for (let k = 1; k <= levels; k += 1) steps.push({ at: half * easeInOutAt((k - 0.5) / levels), level: k });
  for (let k = levels - 1; k >= 0; k -= 1)
    steps.push({ at: half + half * easeInOutAt(1 - (k + 0.5) / levels), level: k });
  return steps;
}

/** The level drawn `ms` after the pulse began, and how long it stays. */
export function pulseAt(ms: number, levels: number): { level: number; forMs: number } {
  const steps = pulseSchedule(levels);
  const phase = ((ms % PULSE_CYCLE_MS) + PULSE_CYCLE_MS) % PULSE_CYCLE_MS;
  let i = 0;
  while (i + 1 < steps.length && steps[i + 1].at <= phase) i += 1;
  const next = i + 1 < steps.length ? steps[i + 1].at : PULSE_CYCLE_MS;
  return { level: steps[i].level, forMs: Math.max(1, next - phase) };
}

export const PULSE_PROPERTY = '--attention-pulse';

/**
 * Pulses `el` from now on: sets its `--attention-pulse` (the rise above the clock's scale) at each step,
 * sized by `devicePxPerScale` as it is at that step. Returns the stop, which clears the property.
 */
export function startPulse(
  el: HTMLElement,
  devicePxPerScale: () => number,
  now: () => number = () => performance.now(),
): () => void {
  const began = now();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let drawn = '';
  const step = () => {
    const levels = pulseLevels(devicePxPerScale());
    const { level, forMs } = pulseAt(now() - began, levels);
    const value = String(PULSE_RISE * (level / levels));
    if (value !== drawn) {
      drawn = value;
      el.style.setProperty(PULSE_PROPERTY, value);
    }
    timer = setTimeout(step, forMs);
  };
  step();
  return () => {
    clearTimeout(timer);
    el.style.removeProperty(PULSE_PROPERTY);
  };
}
