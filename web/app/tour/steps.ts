// The tour's six steps (where each one points) and the placement of its card beside the part it
// explains.
import type { Tab } from '../frame/props';

export interface TourStep {
  tab: Tab;
  /** The settings tab to open, for a step on the settings page. */
  panel: number | null;
  /** Where the part lives. */
  selector: string;
}

export const tourSteps: readonly TourStep[] = Object.freeze([
  { tab: 'settings', panel: 0, selector: '.settings-location' },
  { tab: 'settings', panel: 2, selector: '#settingsSimpleTiming' },
  { tab: 'day', panel: null, selector: '#journeyCompact' },
  { tab: 'settings', panel: 2, selector: '#settingsTemporaryOpening' },
  { tab: 'day', panel: null, selector: '.demo-start' },
  { tab: 'settings', panel: 3, selector: '#settings-panel-3 .settings-native-card' },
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

/** Where the card of height h stands in a W x H window, beside, below or above the target. */
export function tourCardPosition(target: Rect | null, W: number, H: number, h: number): CardPlace {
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
  // Over the target after all: at its left end, where right-to-left lines leave their free space.
  return { left: Math.max(EDGE, Math.min(W - width - EDGE, target.left)), top: lowestTop, width };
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
 * little for both or the page cannot scroll that far.
 */
export function roomForCard(target: Rect, W: number, H: number, h: number, room: ScrollRoom): number {
  const place = tourCardPosition(target, W, H, h);
  const overlaps =
    place.left < target.left + target.width &&
    place.left + place.width > target.left &&
    place.top < target.top + target.height &&
    place.top + h > target.top;
  if (!overlaps || target.height + h + GAP + 2 * EDGE > H) return 0;
  const possible = (by: number) => by >= room.up && by <= room.down;
  const cardAbove = target.top - (EDGE + h + GAP);
  if (possible(cardAbove)) return cardAbove;
  const cardBelow = target.top - (H - EDGE - h - GAP - target.height);
  if (possible(cardBelow) && target.top - cardBelow >= room.barBottom) return cardBelow;
  return 0;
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
