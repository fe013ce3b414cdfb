// The celebration overlay of a newly earned day award: a card with the medal, the five prayers and a
// blessing that covers the window for a few seconds; the host closes it.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { prayerIds } from '../../prayer/config/model';
import type { DayAward } from './awards';
import { celebrationMotion } from './badge';
import { medalSvg, nextMedalPrefix } from './medals';
import { stepHeldAnimations } from '../../frame/ui/steppedAnimations';

export const celebrationTexts = Object.freeze({
  close: 'إغلاق الاحتفال',
  tag: { gold: 'يوم مبارك • خمس صلوات في المسجد', silver: 'يوم مبارك • خمس صلوات مكتملة' },
  title: { gold: 'خمس صلوات في المسجد', silver: 'خمس صلوات في يومك' },
  line: { gold: 'اكتمل تسجيل يومك بالنجمة الذهبية', silver: 'اكتمل تسجيل صلوات يومك بالنجمة الفضية' },
  blessing: 'تقبّل الله منا ومنكم صالح الأعمال',
});

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string) {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function decorative<T extends Element>(node: T): T {
  node.setAttribute('aria-hidden', 'true');
  return node;
}

export function buildCelebration(award: DayAward, close: () => void, motion = celebrationMotion): HTMLElement {
  const overlay = el('div', `history-celebration ${award} stitch-prayer-celebration`);
  // With motion forced the animations run under a reduced-motion preference too.
  if (!motion.motion) overlay.classList.add('celebration-static');
  else if (motion.force) overlay.classList.add('celebration-motion-override');
  overlay.setAttribute('role', 'status');
  overlay.setAttribute('aria-live', 'polite');

  const card = el('div', 'prayer-celebration-card');
  const closeButton = el('button', 'prayer-celebration-close', '×');
  closeButton.type = 'button';
  closeButton.setAttribute('aria-label', celebrationTexts.close);
  closeButton.addEventListener('click', close);

  const content = el('div', 'prayer-celebration-content');
  const tag = el('p', 'prayer-celebration-tag prayer-celebration-reveal');
  tag.append(decorative(el('span', 'prayer-celebration-dot')), el('span', '', celebrationTexts.tag[award]));

  const emblem = decorative(el('div', 'prayer-celebration-emblem prayer-celebration-reveal'));
  const medal = el('div', 'prayer-celebration-medal');
  medal.append(
    medalSvg(award, nextMedalPrefix('prayer'), 'prayer-celebration-art'),
    el('span', 'prayer-celebration-sheen'),
  );
  const halo = el('span', 'prayer-celebration-halo');
  halo.append(el('span', 'prayer-celebration-glow'), el('span', 'prayer-celebration-glow wide'));
  emblem.append(halo, el('span', 'prayer-celebration-halo dashed'), medal);

  const track = el('div', 'prayer-celebration-track prayer-celebration-reveal');
  prayerIds.forEach((id, i) => {
    if (i > 0) track.append(decorative(el('span', 'prayer-celebration-connector')));
    const item = el('div', 'prayer-celebration-prayer');
    item.append(decorative(el('span', 'prayer-celebration-check', '✓')), el('small', '', arabicPrayerNames[id]));
    track.append(item);
  });

  const copy = el('div', 'prayer-celebration-copy prayer-celebration-reveal');
  const blessing = el('p', 'prayer-celebration-blessing');
  blessing.append(
    decorative(el('span', 'prayer-celebration-star', '✦')),
    el('span', 'font-quran', celebrationTexts.blessing),
    decorative(el('span', 'prayer-celebration-star', '✦')),
  );
  copy.append(el('h2', '', celebrationTexts.title[award]), el('p', '', celebrationTexts.line[award]), blessing);

  content.append(tag, emblem, track, copy);
  card.append(closeButton, decorative(el('span', 'prayer-celebration-aura')), content);
  overlay.append(card);
  return overlay;
}

/**
 * The overlay's animations are set in steps. Each frame of the main window is composited whole in
 * software and copied whole, so the overlay's own frames cost most of a core at every vsync. While a
 * short animation runs (the fade in and out, the entry of each part, the sheen) the steps are eight a
 * second (ten cost a fifth more of the overlay's CPU, for entries that move 2 px a step instead of 2.5);
 * between them only the medal's slow motions run (a few pixels a second), set four times a
 * second. Every step keeps the keyframes and easing of the CSS.
 */
export const CELEBRATION_STEP_MS = 125;
export const CELEBRATION_SLOW_STEP_MS = 250;
/** An animation at most this long (its active duration) is a short one. */
const SHORT_ANIMATION_MS = 5000;

/** Whether a short animation of `animations` is in its active phase `elapsed` ms after their start. */
function shortOneRuns(animations: readonly Animation[], elapsed: number): boolean {
  return animations.some((animation) => {
    const timing = animation.effect?.getComputedTiming();
    if (!timing) return false;
    const delay = timing.delay ?? 0;
    const active = Number(timing.activeDuration ?? 0);
    return active <= SHORT_ANIMATION_MS && elapsed >= delay && elapsed < delay + active;
  });
}

/**
 * Holds every animation of `overlay` (and of its parts and their pseudo-elements) paused and sets them
 * to the time since now on each step (`stepHeldAnimations`: on the wall clock's grid of the step), until
 * the returned function is called (call it before the overlay leaves the document). Nothing is stepped
 * when no animation runs (reduced motion).
 */
export function stepAnimations(
  overlay: Element,
  steps = { fast: CELEBRATION_STEP_MS, slow: CELEBRATION_SLOW_STEP_MS },
  now: () => number = () => performance.now(),
  wall: () => number = () => Date.now(),
): () => void {
  let animations: readonly Animation[] = [];
  // The next step: soon while a short animation runs or begins before a slow step would come (each of
  // them lasts longer than a slow step).
  const rate = (elapsed: number) =>
    shortOneRuns(animations, elapsed) || shortOneRuns(animations, elapsed + steps.slow) ? steps.fast : steps.slow;
  if (typeof overlay.getAnimations === 'function') animations = overlay.getAnimations({ subtree: true });
  return stepHeldAnimations(animations, rate, now, wall);
}

/** Whether a celebration overlay is on the page now. */
export function celebrationShown(): boolean {
  return document.querySelector('.history-celebration') !== null;
}
