// The prayer screen's background drift, drawn in steps. The drift stays the CSS animation of its
// keyframes (path, duration, easing, and the reduced-motion rule that takes it away), but a running
// animation asks the engine for a frame at every vsync, and each frame of the full-screen window is
// composited and copied whole, although a slow drift moves the picture by a fraction of a pixel between
// two of them. So the animation is held paused and set to the present instant only when the picture
// has moved far enough to be seen: the step of each kind of drift below, at the point of the window that
// moves the most.

/** A timing function of CSS: the keywords and cubic-bezier(); anything else is taken as linear. */
export function easing(text: string): (x: number) => number {
  const keywords: Record<string, [number, number, number, number]> = {
    ease: [0.25, 0.1, 0.25, 1],
    'ease-in': [0.42, 0, 1, 1],
    'ease-out': [0, 0, 0.58, 1],
    'ease-in-out': [0.42, 0, 0.58, 1],
  };
  const given = /^cubic-bezier\(([^)]*)\)$/.exec(text.trim())?.[1].split(',').map(Number);
  const points = keywords[text.trim()] ?? (given?.length === 4 && given.every(Number.isFinite) ? given : null);
  if (!points) return (x) => x;
  const [x1, y1, x2, y2] = points;
  const at = (a: number, b: number, s: number) => 3 * a * s * (1 - s) ** 2 + 3 * b * s * s * (1 - s) + s ** 3;
  return (x) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // x(s) rises with s for every x1, x2 in [0, 1]: halve the interval to the x asked for.
    let lo = 0;
    let hi = 1;
    for (let i = 0; i < 40; i += 1) {
      const mid = (lo + hi) / 2;
      if (at(x1, x2, mid) < x) lo = mid;
      else hi = mid;
    }
    return at(y1, y2, (lo + hi) / 2);
  };
}

/** An endless alternating animation: its iteration's length and the easing of its one keyframe interval. */
export interface DriftTiming {
  durationMs: number;
  ease: (x: number) => number;
}

/** How far along its keyframes (0 to 1, eased) the drift is `t` ms after its start. */
export function driftProgress(t: number, timing: DriftTiming): number {
  const iteration = Math.floor(t / timing.durationMs);
  const within = t / timing.durationMs - iteration;
  return timing.ease(iteration % 2 === 0 ? within : 1 - within);
}

/**
 * The first instant after `t` (ms from the start) at which the drift's progress has moved by `step` from
 * its progress at `t`, or the end of the iteration, where the drift turns, if that comes first.
 */
export function nextStepAt(t: number, timing: DriftTiming, step: number): number {
  const d = timing.durationMs;
  const iteration = Math.floor(t / d);
  const end = (iteration + 1) * d;
  const from = driftProgress(t, timing);
  const forward = iteration % 2 === 0;
  const target = forward ? from + step : from - step;
  if (target >= 1 || target <= 0) return end;
  let lo = t;
  let hi = end;
  for (let i = 0; i < 40; i += 1) {
    const mid = (lo + hi) / 2;
    const q = driftProgress(mid, timing);
    if (forward ? q < target : q > target) lo = mid;
    else hi = mid;
  }
  return Math.max(hi, t + 1);
}

export interface DriftStepsOptions {
  /** The steps, in device pixels of the window's point that moves the most, by keyframes' name. */
  stepPx: Readonly<Record<string, number>>;
  /**
   * The shortest time between two steps, and the wall clock's grid they fall on (0: as soon as due).
   */
  gridMs: number;
}

/**
 * The drifts of the prayer screen and their steps for a window of `devicePixels`. Every step is a frame
 * of the whole window, composited in software with the picture scaled: twice a second, one of them in
 * the frame of the counts' second, and once a second on windows of more than twice 1920 by 1080 device
 * pixels, where a frame costs that much more.
 */
export function prayerScreenDrift(devicePixels: number): DriftStepsOptions {
  return {
    stepPx: {
      // The picture, moved by the compositor (no repaint): at least a device pixel.
      'notification-art-drift': 1,
      // The light gradients, repainted with the card: their colours differ by a few levels across the
      // whole window (a level in 200 device pixels or more), so that a step of 32 device pixels, or the
      // half second's of at most 80, changes no pixel by a level.
      'notification-gradient-drift': 32,
    },
    gridMs: devicePixels > 2 * 1920 * 1080 ? 1000 : 500,
  };
}

interface Held {
  animation: CSSAnimation;
  origin: number;
  timing: DriftTiming;
  step: number;
  next: number;
}

const timelineNow = () => Number(document.timeline.currentTime ?? performance.now());

/** How far the farthest-moving corner of `box` goes over the whole of a drift, in device pixels. */
function reachPx(animation: CSSAnimation, target: HTMLElement, box: HTMLElement, durationMs: number): number {
  const style = getComputedStyle(target);
  const read = (at: number) => {
    animation.currentTime = at;
    return { transform: style.transform, position: style.backgroundPosition, size: style.backgroundSize };
  };
  const a = read(0);
  const b = read(durationMs);
  const ratio = window.devicePixelRatio || 1;
  if (animation.animationName === 'notification-gradient-drift') {
    // A background larger than its box by (size - 100) %, moved between two positions in per cent.
    const size = parseFloat(a.size) / 100 - 1;
    const moved = Math.abs(parseFloat(b.position) - parseFloat(a.position)) / 100;
    return Math.hypot(target.clientWidth, target.clientHeight) * size * moved * ratio;
  }
  const m0 = new DOMMatrix(a.transform === 'none' ? undefined : a.transform);
  const m1 = new DOMMatrix(b.transform === 'none' ? undefined : b.transform);
  // The box's corners from the target's transform origin (its centre).
  const cx = target.offsetLeft + target.offsetWidth / 2;
  const cy = target.offsetTop + target.offsetHeight / 2;
  let most = 0;
  for (const x of [0, box.clientWidth])
    for (const y of [0, box.clientHeight]) {
      const p0 = m0.transformPoint({ x: x - cx, y: y - cy });
      const p1 = m1.transformPoint({ x: x - cx, y: y - cy });
      most = Math.max(most, Math.hypot(p1.x - p0.x, p1.y - p0.y));
    }
  return most * ratio;
}

/**
 * Holds the drifts named in `options` below `card` paused and moves them in steps until the returned
 * function is called. Drifts that start later (the reduced-motion preference taken back) are taken in
 * at the next change of the preference; none runs while the page is hidden.
 */
export function startDriftSteps(card: HTMLElement, given?: DriftStepsOptions): () => void {
  if (typeof card.getAnimations !== 'function' || typeof document.timeline === 'undefined') return () => {};
  const ratio = window.devicePixelRatio || 1;
  const options = given ?? prayerScreenDrift(window.innerWidth * window.innerHeight * ratio * ratio);
  let held: Held[] = [];
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let last = -Infinity;

  const draw = () => {
    timer = undefined;
    if (stopped || document.hidden) return;
    held = held.filter((h) => h.animation.playState !== 'idle');
    const now = timelineNow();
    last = now;
    for (const h of held) {
      const t = now - h.origin;
      if (t < h.next) continue;
      h.animation.currentTime = t;
      h.next = nextStepAt(t, h.timing, h.step);
    }
    plan();
  };
  const plan = () => {
    if (stopped || held.length === 0 || document.hidden) return;
    const due = Math.min(...held.map((h) => h.origin + h.next));
    const now = timelineNow();
    let wait = Math.max(due, last + options.gridMs) - now;
    // On the wall clock's grid, where the screen's counts turn, so that a step shares their frame.
    if (options.gridMs > 0) {
      const wall = Date.now() + wait;
      wait += Math.ceil(wall / options.gridMs) * options.gridMs - wall;
    }
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(draw, Math.max(0, wait));
  };
  const take = (animation: CSSAnimation) => {
    const step = options.stepPx[animation.animationName];
    const target = animation.effect instanceof KeyframeEffect ? animation.effect.target : null;
    if (step === undefined || !(target instanceof HTMLElement) || held.some((h) => h.animation === animation)) return;
    const timing = animation.effect!.getComputedTiming();
    const durationMs = Number(timing.duration);
    if (!(durationMs > 0)) return;
    const frames = (animation.effect as KeyframeEffect).getKeyframes();
    const ease = easing(frames[0]?.easing ?? 'linear');
    const origin = Number(animation.startTime ?? timelineNow());
    const elapsed = timelineNow() - origin;
    animation.pause();
    const reach = reachPx(animation, target, card, durationMs);
    animation.currentTime = elapsed;
    const entry: Held = {
      animation,
      origin,
      timing: { durationMs, ease },
      step: reach > 0 ? Math.min(1, step / reach) : 1,
      next: 0,
    };
    entry.next = nextStepAt(elapsed, entry.timing, entry.step);
    held.push(entry);
  };
  const collect = () => {
    if (stopped) return;
    for (const animation of card.getAnimations({ subtree: true }))
      if (animation instanceof CSSAnimation && animation.playState !== 'idle') {
        // A new animation has its start time once its first frame is ready.
        if (animation.startTime === null) void animation.ready.then(() => (take(animation), plan()));
        else take(animation);
      }
    plan();
  };

  const motion = window.matchMedia?.('(prefers-reduced-motion: reduce)');
  const onMotion = () => collect();
  const onVisibility = () => {
    if (!document.hidden) draw();
  };
  motion?.addEventListener?.('change', onMotion);
  document.addEventListener('visibilitychange', onVisibility);
  collect();
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
    motion?.removeEventListener?.('change', onMotion);
    document.removeEventListener('visibilitychange', onVisibility);
  };
}
