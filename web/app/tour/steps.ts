// The tour's six steps (where each one points) and the placement of its card beside the part it
// explains.
import type { Tab } from '../frame/props';

export interface TourStep {
  tab: Tab;
  /** The settings tab to open, for a step on the settings page. */
  panel: number | null;
  /** Where the part lives. */
  selector: string;
  /**
   * The parts of a target too tall to leave clear with the card beside it that the card still leaves
   * clear (all that the selector finds, as one box); without it, the whole target.
   */
  clear?: string;
}

export const tourSteps: readonly TourStep[] = Object.freeze([
  { tab: 'settings', panel: 0, selector: '.settings-location' },
  { tab: 'settings', panel: 2, selector: '#settingsSimpleTiming', clear: '#settingsCompactRoute' },
  { tab: 'day', panel: null, selector: '#journeyCompact' },
  { tab: 'settings', panel: 2, selector: '#settingsTemporaryOpening' },
  { tab: 'day', panel: null, selector: '.demo-start' },
  {
    tab: 'settings',
    panel: 3,
    selector: '#settings-panel-3 .settings-native-card',
    clear: '#settingsStartup #desktopNotices, #settingsStartup .coming-feature',
  },
]);

export const INTRO_STEP = -1;
export const CLOSING_STEP = tourSteps.length;

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface CardPlace {
  left: number;
  top: number;
  width: number;
}

const EDGE = 12;
const GAP = 18;
const CARD_WIDTH = 350;

/**
 * Where the card of height h stands in a W x H window, beside, below or above the target; over a target
 * with no room around it, at its left end (where right-to-left lines leave their free space), below or
 * above the part of it that must stay clear when there is one.
 */
export function tourCardPosition(target: Rect | null, W: number, H: number, h: number, clear?: Rect | null): CardPlace {
  const width = Math.min(CARD_WIDTH, Math.max(0, W - 2 * EDGE));
  const lowestTop = Math.max(EDGE, H - h - EDGE);
  if (!target) {
    return { left: Math.max(EDGE, (W - width) / 2), top: Math.max(EDGE, (H - h) / 2), width };
  }
  const besideTop = Math.min(lowestTop, Math.max(EDGE, target.top));
  const right = target.left + target.width + GAP;
  if (right + width <= W - EDGE) return { left: right, top: besideTop, width };
  const left = target.left - width - GAP;
  if (left >= EDGE) return { left, top: besideTop, width };
  const centred = Math.max(EDGE, Math.min(W - width - EDGE, target.left + (target.width - width) / 2));
  const bottom = target.top + target.height;
  if (bottom + GAP + h <= H - EDGE) return { left: centred, top: bottom + GAP, width };
  if (target.top - h - GAP >= EDGE) return { left: centred, top: target.top - h - GAP, width };
  // Over the target after all.
  const leftEnd = Math.max(EDGE, Math.min(W - width - EDGE, target.left));
  if (clear) {
    // A pixel of slack: the page scrolls by whole pixels, the boxes lie on fractions of one.
    if (lowestTop + 1 >= clear.top + clear.height + GAP) return { left: leftEnd, top: lowestTop, width };
    if (clear.top - h - GAP >= EDGE) return { left: leftEnd, top: clear.top - h - GAP, width };
  }
  return { left: leftEnd, top: lowestTop, width };
}

function covers(place: CardPlace, h: number, box: Rect): boolean {
  return (
    place.left < box.left + box.width &&
    place.left + place.width > box.left &&
    place.top < box.top + box.height &&
    place.top + h > box.top
  );
}

/** How far the page can scroll from where it is (up: negative), and what a fixed bar covers at the top. */
export interface ScrollRoom {
  up: number;
  down: number;
  /** The bottom edge of the page's own sticky bar, which a target must stay below. */
  barBottom: number;
}

/**
 * How far to scroll the page (down when positive) so that the card of height h fits above or below a
 * target that it would otherwise cover: above it first (the card may lie over the bar, shaded anyway),
 * else below it with the target still clear of the bar; 0 when it needs no room, the window has too
 * little for both or the page cannot scroll that far. A target too tall for that leaves clear the part
 * of it that must stay clear (`clear`), the same way, by the shorter scroll.
 */
export function roomForCard(
  target: Rect,
  W: number,
  H: number,
  h: number,
  room: ScrollRoom,
  clear?: Rect | null,
): number {
  const place = tourCardPosition(target, W, H, h, clear);
  const possible = (by: number) => by >= room.up && by <= room.down;
  const fits = (box: Rect) => box.height + h + GAP + 2 * EDGE <= H;
  if (covers(place, h, target) && fits(target)) {
    const cardAbove = target.top - (EDGE + h + GAP);
    if (possible(cardAbove)) return cardAbove;
    const cardBelow = target.top - (H - EDGE - h - GAP - target.height);
    if (possible(cardBelow) && target.top - cardBelow >= room.barBottom) return cardBelow;
  }
  if (!clear || !fits(clear)) return 0;
  // Below the clear part first (a target's own lines start at its top), else above it.
  const below = Math.ceil(clear.top + clear.height + GAP + h + EDGE - H);
  const shows = (by: number) => possible(by) && clear.top - by >= room.barBottom;
  if (below > 0 && shows(below)) return below;
  if (!covers(place, h, clear)) return 0;
  const above = clear.top - (EDGE + h + GAP);
  return shows(above) ? above : 0;
}

/** The box around all the boxes that show; null when none does. */
export function unionRect(boxes: readonly Rect[]): Rect | null {
  const shown = boxes.filter((b) => b.width > 0 && b.height > 0);
  if (shown.length === 0) return null;
  const left = Math.min(...shown.map((b) => b.left));
  const top = Math.min(...shown.map((b) => b.top));
  const right = Math.max(...shown.map((b) => b.left + b.width));
  const bottom = Math.max(...shown.map((b) => b.top + b.height));
  return { left, top, width: right - left, height: bottom - top };
}

const MARGIN = 6;

/** The highlighted rectangle: the target grown by 6 px, clipped to the window less 6 px; none when empty. */
export function highlightRect(box: DOMRect | Rect, W: number, H: number): Rect | null {
  const left = Math.max(MARGIN, box.left - MARGIN);
  const top = Math.max(MARGIN, box.top - MARGIN);
  const right = Math.min(W - MARGIN, box.left + box.width + MARGIN);
  const bottom = Math.min(H - MARGIN, box.top + box.height + MARGIN);
  if (right <= left || bottom <= top) return null;
  return { left, top, width: right - left, height: bottom - top };
}
