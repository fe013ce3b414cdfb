// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import {
  ART_FROM,
  ART_TO,
  artShiftPx,
  DRIFT_MS,
  driftProgress,
  driftWanted,
  gradientShiftPx,
  GRADIENT_LAYER_KEYFRAMES,
  startDrift,
  stepGridMs,
  TURN_EVENT,
  TURN_GRACE_MS,
  type DriftEnvironment,
  type DriftKind,
} from './drift';
import { easeInOut } from '../countdown/pulse';

const fullHd = { width: 1920, height: 1080, ratio: 1 };

describe('the drift place', () => {
  it('goes there and back, eased, 18 s each way', () => {
    const cases: [number, number][] = [
      [0, 0],
      [DRIFT_MS / 2, 0.5],
      [DRIFT_MS, 1],
      [1.5 * DRIFT_MS, 0.5],
      [2 * DRIFT_MS, 0],
      [-500, 0],
    ];
    for (const [t, q] of cases) expect(driftProgress(t)).toBeCloseTo(q, 6);
    // ease-in-out: slow at the turns, fast in the middle, and the way back retraces the way there.
    expect(driftProgress(1000)).toBeLessThan(1000 / DRIFT_MS);
    expect(driftProgress(DRIFT_MS / 2 + 1000) - driftProgress(DRIFT_MS / 2)).toBeGreaterThan(1000 / DRIFT_MS);
    for (const t of [700, 4100, 12_345]) expect(driftProgress(2 * DRIFT_MS - t)).toBeCloseTo(driftProgress(t), 9);
    for (const x of [0.1, 0.25, 0.4]) expect(easeInOut(1 - x)).toBeCloseTo(1 - easeInOut(x), 9);
  });

  it('keeps the keyframes of the preparation card’s drift', () => {
    const css = readFileSync(
      join(dirname(fileURLToPath(import.meta.url)), '../../backgrounds/styles/motion.css'),
      'utf8',
    );
    const frames = /@keyframes notification-art-drift \{([^}]*\{[^}]*\}[^}]*\{[^}]*\})/.exec(css)?.[1] ?? '';
    const place = (p: typeof ART_FROM) => `translate(${p.x * 100}%, ${p.y * 100}%) scale(${p.scale})`;
    expect(frames.replace(/\s+/g, ' ')).toContain(`from { transform: ${place(ART_FROM)}; }`);
    expect(frames.replace(/\s+/g, ' ')).toContain(`to { transform: ${place(ART_TO)}; }`);
  });

  it('measures the move at the window corner that moves the most, in device pixels', () => {
    // The whole way on 1920 by 1080: the picture box is 124 % of the window; the corner moves by
    // 4 % of 2380.8 plus 8 % of 960 across and 2 % of 1339.2 plus 8 % of 540 down.
    const whole = Math.hypot(0.04 * 2380.8 + 0.08 * 960, 0.02 * 1339.2 + 0.08 * 540);
    expect(artShiftPx(0, 1, fullHd)).toBeCloseTo(whole, 6);
    expect(artShiftPx(1, 0, fullHd)).toBeCloseTo(whole, 6);
    expect(artShiftPx(0.3, 0.3, fullHd)).toBe(0);
    expect(artShiftPx(0, 1, { ...fullHd, ratio: 1.5 })).toBeCloseTo(1.5 * whole, 6);
    // The gradient, 180 % of the window, moves by 80 % of it.
    expect(gradientShiftPx(0, 1, fullHd)).toBeCloseTo(0.8 * Math.hypot(1920, 1080), 6);
    expect(gradientShiftPx(0.5, 0.25, { ...fullHd, ratio: 2 })).toBeCloseTo(0.4 * Math.hypot(1920, 1080), 6);
  });

  it('steps on the whole seconds, the picture every other second from 3840 by 2160', () => {
    const cases: [number, number][] = [
      [1280 * 720, 1000],
      [1920 * 1080, 1000],
      [2 * 1920 * 1080 + 1, 1000],
      [3840 * 2160 - 1, 1000],
      [3840 * 2160, 2000],
      [5120 * 2880, 2000],
    ];
    for (const [pixels, grid] of cases) expect(stepGridMs(pixels)).toBe(grid);
    // The light gradients keep the whole seconds.
    for (const kind of ['gradient', 'gradient-layer'] as const)
      expect([stepGridMs(3840 * 2160, kind), stepGridMs(1920 * 1080, kind)], kind).toEqual([1000, 1000]);
  });

  it('runs with its setting on unless reduced motion is asked for without the override', () => {
    const card = document.createElement('div');
    const cases: [string[], boolean, boolean][] = [
      [['notification-background-motion'], false, true],
      [['notification-background-motion'], true, false],
      [['notification-background-motion', 'notification-motion-override'], true, true],
      [['notification-motion-override'], false, false],
      [[], false, false],
    ];
    for (const [classes, reduced, runs] of cases) {
      card.className = classes.join(' ');
      expect(driftWanted(card, reduced)).toBe(runs);
    }
  });
});

interface FakeAnimation {
  keyframes: Keyframe[];
  options: KeyframeAnimationOptions;
  state: 'running' | 'paused' | 'cancelled';
  times: number[];
}

function setup(
  classes = 'notification-background-motion',
  kind: DriftKind = 'art',
  box = () => fullHd,
  held = () => false,
) {
  const card = document.createElement('div');
  card.className = classes;
  const target = document.createElement('img');
  card.append(target);
  document.body.append(card);
  const animations: FakeAnimation[] = [];
  target.animate = ((keyframes: Keyframe[], options: KeyframeAnimationOptions) => {
    const a: FakeAnimation = { keyframes, options, state: 'running', times: [] };
    animations.push(a);
    return {
      pause: () => void (a.state = 'paused'),
      cancel: () => void (a.state = 'cancelled'),
      set currentTime(t: number) {
        a.times.push(t);
      },
    } as unknown as Animation;
  }) as typeof target.animate;
  let now = 1000;
  // The drift's timers, by their due time on the steady clock; they run only in waitTill.
  const timers: { due: number; run: () => void }[] = [];
  const fired: number[] = [];
  const turns = new EventTarget();
  const media = Object.assign(new EventTarget(), { matches: false }) as unknown as MediaQueryList;
  const environment: DriftEnvironment = {
    now: () => now,
    after: (ms, run) => {
      const entry = { due: now + ms, run };
      timers.push(entry);
      return () => void timers.splice(timers.indexOf(entry), 1);
    },
    reducedMotion: media,
    box,
  };
  const stop = startDrift(card, target, kind, { environment, held, turns });
  // The screen's count turns `ms` after the start: the render in which it does.
  const turnAt = (ms: number) => {
    now = 1000 + ms;
    turns.dispatchEvent(new Event(TURN_EVENT));
  };
  // No turn until `ms`: the timers due by then run.
  const waitTill = (ms: number) => {
    for (;;) {
      timers.sort((a, b) => a.due - b.due);
      const next = timers[0];
      if (!next || next.due > 1000 + ms) break;
      timers.shift();
      now = next.due;
      fired.push(now - 1000);
      next.run();
    }
    now = 1000 + ms;
  };
  const setReduced = (on: boolean) => {
    (media as unknown as { matches: boolean }).matches = on;
    media.dispatchEvent(new Event('change'));
  };
  return { card, target, animations, timers, fired, stop, turnAt, waitTill, setReduced };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('startDrift', () => {
  it('holds its own animation paused and sets it in the count’s turns once the picture has moved a device pixel', () => {
    const { animations, timers, turnAt, stop } = setup();
    expect(animations).toHaveLength(1);
    const [a] = animations;
    expect(a.state).toBe('paused');
    expect(a.options).toMatchObject({ duration: DRIFT_MS, iterations: Infinity, direction: 'alternate' });
    expect(a.keyframes).toEqual([
      { transform: 'translate(-2%, -1%) scale(1)' },
      { transform: 'translate(2%, 1%) scale(1.08)' },
    ]);
    expect(a.times).toEqual([0]);
    turnAt(1000);
    turnAt(9000);
    expect(a.times).toEqual([0, 1000, 9000]);
    // A second render in the same second sets nothing, however far the drift has gone.
    turnAt(9300);
    expect(a.times).toEqual([0, 1000, 9000]);
    stop();
    expect(a.state).toBe('cancelled');
    expect(timers).toHaveLength(0);
    turnAt(20_000);
    expect(a.times).toHaveLength(3);

    // Eased, the drift leaves its start slowly: on a 1280 by 720 window the corner has not moved a device
    // pixel after a second, it has after two.
    const small = setup('notification-background-motion', 'art', () => ({ width: 1280, height: 720, ratio: 1 }));
    small.turnAt(1000);
    expect(small.animations[0].times).toEqual([0]);
    small.turnAt(2000);
    expect(small.animations[0].times).toEqual([0, 2000]);
  });

  it('steps by a timer of its own only where the count does not turn, a grace after the turn was due', () => {
    const { animations, fired, turnAt, waitTill } = setup();
    const [a] = animations;
    for (let t = 1000; t <= 9000; t += 1000) turnAt(t);
    expect(fired).toEqual([]);
    // The count stops at 9 s: the timer looks a grace after 10 s, then each second.
    waitTill(12_500);
    expect(fired).toEqual([10_000 + TURN_GRACE_MS, 11_000 + TURN_GRACE_MS, 12_000 + TURN_GRACE_MS]);
    expect(a.times.slice(-3)).toEqual(fired);
    // The turns come again: the steps are theirs.
    turnAt(12_800);
    turnAt(13_800);
    waitTill(14_900);
    expect(fired).toHaveLength(3);
    expect(a.times.slice(-2)).toEqual([12_800, 13_800]);
  });

  it('never settles on a phase of its own timer beside the turns, from its start on', () => {
    // The count turns 400 ms after the drift began, then each second: every step is in a turn.
    const { animations, fired, turnAt, waitTill } = setup();
    for (let t = 400; t <= 6400; t += 1000) {
      waitTill(t);
      turnAt(t);
    }
    expect(fired).toEqual([]);
    expect(animations[0].times).toEqual([0, 1400, 2400, 3400, 4400, 5400, 6400]);
    // A turn late by more than the grace: the timer steps once, and the turns take over at the next.
    waitTill(7900);
    turnAt(7900);
    waitTill(8400);
    turnAt(8400);
    waitTill(9400);
    turnAt(9400);
    expect(fired).toEqual([7400 + TURN_GRACE_MS]);
    expect(animations[0].times.slice(-3)).toEqual([7700, 8400, 9400]);
  });

  it('holds still while a dialog covers the screen and goes on from where it stood', () => {
    let covered = false;
    const { animations, turnAt } = setup(
      'notification-background-motion',
      'art',
      () => fullHd,
      () => covered,
    );
    const [a] = animations;
    turnAt(1000);
    covered = true;
    for (let t = 2000; t <= 30_000; t += 1000) turnAt(t);
    expect(a.times).toEqual([0, 1000]);
    covered = false;
    turnAt(31_000);
    turnAt(32_000);
    // 29 s held: the drift's own time went on a second at each of the two turns.
    expect(a.times).toEqual([0, 1000, 2000, 3000]);
  });

  it('steps every other second once the window has gone full screen on a 3840 by 2160 screen', () => {
    const cases: [{ width: number; height: number; ratio: number }, number[]][] = [
      // 2880 by 1620 device pixels: still each second.
      [{ width: 2880, height: 1620, ratio: 1 }, [0, 8000, 9000, 10_000, 11_000, 12_000]],
      // 3840 by 2160: every other second.
      [{ width: 2560, height: 1440, ratio: 1.5 }, [0, 8000, 10_000, 12_000]],
    ];
    for (const [box, times] of cases) {
      let big = false;
      const { animations, turnAt } = setup('notification-background-motion', 'art', () => (big ? box : fullHd));
      const [a] = animations;
      turnAt(8000);
      // The window goes full screen.
      big = true;
      for (let t = 9000; t <= 12_000; t += 1000) turnAt(t);
      expect(a.times, `${box.width}x${box.height}@${box.ratio}`).toEqual(times);
    }
  });

  it('moves the light gradient by its own step', () => {
    const { animations, turnAt } = setup('notification-background-motion', 'gradient');
    const [a] = animations;
    expect(a.keyframes).toEqual([{ backgroundPosition: '0% 0%' }, { backgroundPosition: '100% 100%' }]);
    // Near the start the gradient moves slowly: 32 device pixels only after a while.
    turnAt(1000);
    expect(a.times).toEqual([0]);
    turnAt(9000);
    turnAt(10_000);
    expect(a.times).toEqual([0, 9000, 10_000]);
  });

  it('moves the light gradient’s own layer by a larger step, without painting it', () => {
    const { animations, turnAt } = setup('notification-background-motion', 'gradient-layer');
    const [a] = animations;
    expect(a.keyframes).toEqual(GRADIENT_LAYER_KEYFRAMES);
    // 192 device pixels of the leg's 1762: the first step at the first turn past them.
    turnAt(3000);
    expect(a.times).toEqual([0]);
    const progressAt = (t: number) => gradientShiftPx(0, driftProgress(t), fullHd);
    const first = [4000, 5000, 6000, 7000].find((t) => progressAt(t) >= 192)!;
    for (let t = 4000; t <= first; t += 1000) turnAt(t);
    expect(first).toBeGreaterThan(3000);
    expect(a.times).toEqual([0, first]);
  });

  it('follows the reduced-motion preference and never runs without its setting', () => {
    const { animations, timers, setReduced, turnAt } = setup();
    setReduced(true);
    expect(animations[0].state).toBe('cancelled');
    expect(timers).toHaveLength(0);
    setReduced(false);
    expect(animations).toHaveLength(2);
    expect(animations[1].state).toBe('paused');
    turnAt(9000);
    expect(animations[1].times.at(-1)).toBe(9000);

    const overridden = setup('notification-background-motion notification-motion-override');
    overridden.setReduced(true);
    expect(overridden.animations[0].state).toBe('paused');
    expect(setup('').animations).toHaveLength(0);
  });

  it('sets nothing once its picture has left the page', () => {
    const { card, animations, turnAt } = setup();
    card.remove();
    turnAt(9000);
    expect(animations[0].times).toEqual([0]);
  });
});
