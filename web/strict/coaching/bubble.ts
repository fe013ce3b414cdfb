// The coaching bubble as the pages share it: the one bubble record in storage ("salvek.coachingBubble",
// the last writer wins), the user's choice of its shape and motion, and its enter animation.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../../frame/storage';
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import { COACHING_BUBBLE_KEY, COACHING_APPEARANCE_KEY } from '../../frame/keys';

export const SET_COACHING_BUBBLE = 'set_coaching_bubble';

export interface CoachingBubbleState {
  text: string;
  /** Epoch ms at which the bubble is gone, its exit animation included. */
  until: number;
  /** The widget it belongs to: "classic" or "ring". */
  variant: string;
  /** The start of the countdown it belongs to. */
  start: number;
}

export type BubbleShape = 'note' | 'strip' | 'speech';
export type BubbleMotion = 'side' | 'reveal';
export type BubbleSide = 'above' | 'below';

export interface CoachingAppearance {
  shape: BubbleShape;
  motion: BubbleMotion;
}

export const bubbleShapeLabels: Readonly<Record<BubbleShape, string>> = Object.freeze({
  note: 'ملاحظة بعلامة',
  strip: 'شريط تعليق',
  speech: 'فقاعة حوار',
});

export const bubbleMotionLabels: Readonly<Record<BubbleMotion, string>> = Object.freeze({
  side: 'ستارة جانبية',
  reveal: 'كشف من التايمر',
});

export const bubbleAnimationMs = 1440;
export const bubbleEasing = 'cubic-bezier(.23,1,.32,1)';

/** The stored bubble, or null when absent, unreadable or without a text and an end. */
export function readCoachingBubble(storage: KeyValueStorage | null = pageStorage()): CoachingBubbleState | null {
  const value = readStoredJsonOrNull(COACHING_BUBBLE_KEY, storage);
  if (!isJsonObject(value)) return null;
  const text = own(value, 'text');
  const until = own(value, 'until');
  const variant = own(value, 'variant');
  const start = own(value, 'start');
  if (typeof text !== 'string' || !isFiniteNumber(until)) return null;
  return {
    text,
    until,
    variant: typeof variant === 'string' ? variant : 'classic',
    start: isFiniteNumber(start) ? start : 0,
  };
}

/** Stores the bubble; a storage failure is thrown. */
export function writeCoachingBubble(state: CoachingBubbleState, storage: KeyValueStorage | null = pageStorage()): void {
  if (!storage) throw new Error('local storage is not available');
  storage.setItem(COACHING_BUBBLE_KEY, JSON.stringify(state));
}

export function readCoachingAppearance(storage: KeyValueStorage | null = pageStorage()): CoachingAppearance {
  const value = readStoredJsonOrNull(COACHING_APPEARANCE_KEY, storage);
  const shape = isJsonObject(value) ? own(value, 'shape') : undefined;
  const motion = isJsonObject(value) ? own(value, 'motion') : undefined;
  return {
    shape: typeof shape === 'string' && own(bubbleShapeLabels, shape) !== undefined ? (shape as BubbleShape) : 'note',
    motion:
      typeof motion === 'string' && own(bubbleMotionLabels, motion) !== undefined ? (motion as BubbleMotion) : 'side',
  };
}

// The clip rounds its corners as the shape's own corners are rounded: the entry's last frame stays
// on the bubble while it rests, so any other rounding would cut the note's small corner and its edge
// line, and round the strip's square corners.
const clipCorners: Readonly<Record<BubbleShape, string>> = Object.freeze({
  note: '12px 12px 3px 12px',
  strip: '0',
  speech: '11px',
});

/** The bubble's entry: the clip opens from the right edge ("side"), or away from the widget ("reveal"). */
export function bubbleKeyframes(motion: BubbleMotion, side: BubbleSide, shape?: BubbleShape): Keyframe[] {
  let from = '0 0 0 100%';
  if (motion === 'reveal') from = side === 'below' ? '0 0 100% 0' : '100% 0 0 0';
  const round = ` round ${shape ? clipCorners[shape] : '11px'})`; // 11 px: the plain bubble's corners
  return [
    { opacity: 1, clipPath: `inset(${from}${round}` },
    { opacity: 1, clipPath: `inset(0 0 0 0${round}` },
  ];
}

export { COACHING_BUBBLE_KEY, COACHING_APPEARANCE_KEY };
