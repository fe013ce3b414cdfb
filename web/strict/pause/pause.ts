// The pause window's rules: the host's status as it arrives, the time left, the strip's scale, and which
// remembered size and position may be applied.
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import { PAUSE_SIZE_KEY, PAUSE_POSITION_KEY } from '../../frame/keys';

export interface FinalPauseStatus {
  active: boolean;
  endMs: number;
  pauseUntilMs: number;
}

export const idlePause: FinalPauseStatus = Object.freeze({ active: false, endMs: 0, pauseUntilMs: 0 });

/** A reply of `get_final_pause`, or null when it has another shape. */
export function readPauseStatus(value: unknown): FinalPauseStatus | null {
  if (!isJsonObject(value)) return null;
  const active = own(value, 'active');
  const endMs = own(value, 'endMs');
  const pauseUntilMs = own(value, 'pauseUntilMs');
  if (typeof active !== 'boolean' || !isFiniteNumber(endMs) || !isFiniteNumber(pauseUntilMs)) return null;
  return { active, endMs, pauseUntilMs };
}

/** Time left of the unlock: it never runs past the final focus's end. */
export function pauseRemaining(status: FinalPauseStatus, now: number): number {
  return Math.min(status.endMs, status.pauseUntilMs) - now;
}

/** The strip's scale for the pause element's client size (0 counts as the default size). */
export function pauseScale(width: number, height: number): number {
  const w = width || 294;
  const h = height || 76;
  return Math.max(0.82, Math.min(2, (w - 12) / 282, (h - 12) / 58));
}

/** A remembered size that may be applied, or null. */
export function restorableSize(value: unknown): { width: number; height: number } | null {
  if (!isJsonObject(value)) return null;
  const width = own(value, 'width');
  const height = own(value, 'height');
  if (!isFiniteNumber(width) || !isFiniteNumber(height)) return null;
  if (width < 240 || width > 2160 || height < 72 || height > 660) return null;
  return { width, height };
}

interface Rect {
  position: { x: number; y: number };
  size: { width: number; height: number };
}

/**
 * A remembered position that may be applied with the window's current outer size: the window must lie
 * wholly inside one monitor's full area. Null otherwise.
 */
export function restorablePosition(
  value: unknown,
  size: { width: number; height: number },
  monitors: readonly Rect[],
): { x: number; y: number } | null {
  if (!isJsonObject(value)) return null;
  const x = own(value, 'x');
  const y = own(value, 'y');
  if (!isFiniteNumber(x) || !isFiniteNumber(y)) return null;
  const inside = monitors.some(
    (m) =>
      x >= m.position.x &&
      y >= m.position.y &&
      x + size.width <= m.position.x + m.size.width &&
      y + size.height <= m.position.y + m.size.height,
  );
  return inside ? { x, y } : null;
}

export { PAUSE_SIZE_KEY, PAUSE_POSITION_KEY };
