// The prayer screen's background drift: the picture moved and scaled, or the light gradient moved, 18 s
// each way, eased in and out, the same keyframes as the preparation card's CSS drift (motion.css).
//
// A running animation asks for a frame at every vsync, and every frame of the full-screen window is
// composited in software and copied whole, although a slow drift moves the picture by a fraction of a
// pixel between two of them. So the drift is an animation of the page's own, held paused, and set to the
// present once a second, in the screen's render in which its count turns (so that a step shares the
// count's frame, whatever the phase of the frames against the page's timers; a timer steps where no turn
// comes), and only once the point of the window that moves the most has moved a device pixel (the
// picture) or far enough to change a colour by a level (the gradient). Held paused, the animation still
// lets the compositor move the picture's layer without painting it again; a light gradient is drawn once
// into a layer of its own for that (gradientArt.ts), the card's own background being the stand-in until
// then.
// While a dialog covers the screen the drift holds still, and goes on from there once it closes.

import { easeInOut } from '../countdown/pulse';

export const DRIFT_MS = 18_000;

/** One end of the picture's drift: translation in fractions of the picture's own box, and the scale. */
export interface ArtPlace {
  x: number;
  y: number;
  scale: number;
}

export const ART_FROM: ArtPlace = { x: -0.02, y: -0.01, scale: 1 };
export const ART_TO: ArtPlace = { x: 0.02, y: 0.01, scale: 1.08 };
/** The picture's box stands this far out of the window on every side (a fraction of the window). */
export const ART_BLEED = 0.12;
/** The light gradient is this many times the window's size and moves from one corner to the other. */
export const GRADIENT_SIZE = 1.8;

const transformText = (p: ArtPlace) => `translate(${p.x * 100}%, ${p.y * 100}%) scale(${p.scale})`;

/** How far along (0 to 1, eased) the drift is `elapsedMs` after its start: there and back in turn. */
export function driftProgress(elapsedMs: number): number {
  const t = Math.max(0, elapsedMs) / DRIFT_MS;
  const leg = Math.floor(t);
  const within = t - leg;
  return easeInOut(leg % 2 === 0 ? within : 1 - within);
}

export interface WindowBox {
  width: number;
  height: number;
  /** Device pixels per CSS pixel. */
  ratio: number;
}

const mix = (a: number, b: number, q: number) => a + (b - a) * q;

/** How far, in device pixels, the window's corner that moves the most goes when the picture's drift moves from `p0` to `p1`. */
export function artShiftPx(p0: number, p1: number, box: WindowBox): number {
  const artWidth = box.width * (1 + 2 * ART_BLEED);
  const artHeight = box.height * (1 + 2 * ART_BLEED);
  const place = (q: number) => ({
    x: mix(ART_FROM.x, ART_TO.x, q) * artWidth,
    y: mix(ART_FROM.y, ART_TO.y, q) * artHeight,
    scale: mix(ART_FROM.scale, ART_TO.scale, q),
  });
  const a = place(p0);
  const b = place(p1);
  let most = 0;
  // The picture scales about its centre, the window's centre.
  for (const cx of [-box.width / 2, box.width / 2])
    for (const cy of [-box.height / 2, box.height / 2])
      most = Math.max(most, Math.hypot(b.x - a.x + (b.scale - a.scale) * cx, b.y - a.y + (b.scale - a.scale) * cy));
  return most * box.ratio;
}

/** How far, in device pixels, the light gradient moves when its drift moves from `p0` to `p1`. */
export function gradientShiftPx(p0: number, p1: number, box: WindowBox): number {
  const travel = GRADIENT_SIZE - 1;
  return Math.hypot(travel * box.width, travel * box.height) * Math.abs(p1 - p0) * box.ratio;
}

/** The picture; the card's light gradient; that gradient drawn on a layer of its own. */
export type DriftKind = 'art' | 'gradient' | 'gradient-layer';

/**
 * The light gradient's drift on a layer of its own, the 180 % box drawn once (gradientArt.ts): moved
 * from one corner to the other, as the card's background moves from 0 % 0 % to 100 % 100 %.
 */
const layerEnd = `${(-(GRADIENT_SIZE - 1) / GRADIENT_SIZE) * 100}%`;
export const GRADIENT_LAYER_KEYFRAMES: Keyframe[] = [
  { transform: 'translate(0%, 0%)' },
  { transform: `translate(${layerEnd}, ${layerEnd})` },
];

/**
 * The steps of each kind: the picture at least a device pixel (its layer is moved, never painted again).
 * The light gradients differ by a few colour levels across the whole window (a level in 200 device
 * pixels or more): on the card, painted again at each step, a step of 32 device pixels changes no pixel
 * by a level; on their own layer, which a step only moves, 192 device pixels change a pixel by a level at
 * most, at a sixth of the frames.
 */
export const STEP_PX: Readonly<Record<DriftKind, number>> = { art: 1, gradient: 32, 'gradient-layer': 192 };

const STEP_GRID_MS = 1000;

/**
 * How often the drift steps on a window of `devicePixels`: each second, where the screen's count turns
 * and the screen renders anyway, and for the picture every other second from 3840 by 2160 (four times
 * 1920 by 1080), where a step costs that much more to composite: a frame of the count alone composites
 * only what it changes, a step the whole window. The light gradients keep each second, where a step of
 * theirs changes a colour by a level or two.
 */
export function stepGridMs(devicePixels: number, kind: DriftKind = 'art'): number {
  const fullHd = 1920 * 1080;
  return kind === 'art' && devicePixels >= 4 * fullHd ? 2 * STEP_GRID_MS : STEP_GRID_MS;
}

/** Whether the card's drift is to run: its setting on, and reduced motion not asked for or overridden. */
export function driftWanted(card: Element, reducedMotion: boolean): boolean {
  return (
    card.classList.contains('notification-background-motion') &&
    (!reducedMotion || card.classList.contains('notification-motion-override'))
  );
}

export interface DriftEnvironment {
  /** A steady clock, in ms. */
  now(): number;
  /** Calls `run` once after `ms`, unless the returned function is called first. */
  after(ms: number, run: () => void): () => void;
  reducedMotion: MediaQueryList | null;
  box(): WindowBox;
}

const browserEnvironment = (): DriftEnvironment => ({
  now: () => performance.now(),
  after: (ms, run) => {
    const handle = window.setTimeout(run, ms);
    return () => window.clearTimeout(handle);
  },
  reducedMotion: typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-reduced-motion: reduce)') : null,
  box: () => ({ width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1 }),
});

/**
 * How long past a step's due time the drift waits for the screen's count to turn before it steps in a
 * frame of its own (the count has stopped, or the screen tells of no turns).
 */
export const TURN_GRACE_MS = 300;

/** The event the screen sends `turns` in each render in which its count turned. */
export const TURN_EVENT = 'turn';

export interface DriftOptions {
  /** Whether the drift is to hold still now (a dialog over the screen); read at each step. */
  held?: () => boolean;
  /** Where the screen tells of its count's turns (TURN_EVENT): the drift steps in those renders. */
  turns?: EventTarget;
  environment?: DriftEnvironment;
}

/**
 * Runs the drift of `target` (the picture; the card with its light gradient, or that gradient's own
 * layer) while the card asks for it, until the returned function is called; call that before the target
 * leaves the document.
 */
export function startDrift(
  card: HTMLElement,
  target: HTMLElement,
  kind: DriftKind,
  { held = () => false, turns, environment = browserEnvironment() }: DriftOptions = {},
): () => void {
  if (typeof target.animate !== 'function') return () => {};
  const keyframes: Keyframe[] =
    kind === 'art'
      ? [{ transform: transformText(ART_FROM) }, { transform: transformText(ART_TO) }]
      : kind === 'gradient'
        ? [{ backgroundPosition: '0% 0%' }, { backgroundPosition: '100% 100%' }]
        : GRADIENT_LAYER_KEYFRAMES;
  let animation: Animation | null = null;
  let origin = 0;
  let shown = 0;
  let heldSince: number | null = null;
  // When the drift last looked whether to step, on the steady clock.
  let lookedAt = -Infinity;
  let stopLater: (() => void) | null = null;

  const gridNow = () => {
    // The window goes full screen after the screen shows, so its size is read at each look.
    const box = environment.box();
    return { box, grid: stepGridMs(box.width * box.height * box.ratio * box.ratio, kind) };
  };
  const step = (force: boolean) => {
    if (!animation || !target.isConnected || document.visibilityState === 'hidden') return;
    if (held()) {
      heldSince ??= environment.now();
      return;
    }
    // Held, the drift lost no way: it goes on from where it stood.
    if (heldSince !== null) {
      origin += environment.now() - heldSince;
      heldSince = null;
    }
    const { box } = gridNow();
    const elapsed = environment.now() - origin;
    const progress = driftProgress(elapsed);
    const moved = kind === 'art' ? artShiftPx(shown, progress, box) : gradientShiftPx(shown, progress, box);
    if (!force && moved < STEP_PX[kind]) return;
    animation.currentTime = elapsed;
    shown = progress;
  };
  // The drift's own timer, for a look a grace after a turn was due: every turn puts it off, so that it
  // looks only where no turn comes (and never settles on a phase of its own beside the turns).
  const arm = (ms: number) => {
    stopLater?.();
    stopLater = environment.after(ms, () => {
      stopLater = null;
      look(false);
    });
  };
  // A look at whether to step: at the count's turns (`turn`), once per grid; by the timer, at once.
  const look = (turn: boolean) => {
    if (!animation) return;
    const { grid } = gridNow();
    arm(turn ? grid + TURN_GRACE_MS : grid);
    const at = environment.now();
    if (turn && at - lookedAt < grid - STEP_GRID_MS / 2) return;
    lookedAt = at;
    step(false);
  };
  const begin = () => {
    origin = environment.now();
    shown = 0;
    heldSince = null;
    // Held paused from its first frame: it runs only where the page sets it.
    animation = target.animate(keyframes, {
      duration: DRIFT_MS,
      iterations: Infinity,
      direction: 'alternate',
      easing: 'ease-in-out',
    });
    animation.pause();
    animation.currentTime = 0;
    lookedAt = -Infinity;
    arm(gridNow().grid + TURN_GRACE_MS);
  };
  const end = () => {
    stopLater?.();
    stopLater = null;
    animation?.cancel();
    animation = null;
  };
  const follow = () => {
    const wanted = driftWanted(card, environment.reducedMotion?.matches === true);
    if (wanted && !animation) begin();
    else if (!wanted && animation) end();
  };
  const onVisibility = () => step(true);
  const onTurn = () => look(true);

  follow();
  environment.reducedMotion?.addEventListener?.('change', follow);
  document.addEventListener('visibilitychange', onVisibility);
  turns?.addEventListener(TURN_EVENT, onTurn);
  return () => {
    turns?.removeEventListener(TURN_EVENT, onTurn);
    environment.reducedMotion?.removeEventListener?.('change', follow);
    document.removeEventListener('visibilitychange', onVisibility);
    end();
  };
}
