// Physical sizes and positions: whole numbers of device pixels, as the host's window operations take
// and give them and as the pages store them ({width, height} and {x, y}, nothing else).

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

function hasExactly(value: unknown, keys: readonly string[]): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const own = Object.keys(value);
  return (
    own.length === keys.length &&
    keys.every((k) => own.includes(k) && Number.isInteger((value as Record<string, unknown>)[k]))
  );
}

/** A stored or received size: exactly `width` and `height`, whole numbers, not negative; else null. */
export function readPhysicalSize(value: unknown): PhysicalSize | null {
  if (!hasExactly(value, ['width', 'height'])) return null;
  const { width, height } = value as unknown as PhysicalSize;
  return width >= 0 && height >= 0 ? { width, height } : null;
}

/** A stored or received position: exactly `x` and `y`, whole numbers; else null. */
export function readPhysicalPosition(value: unknown): PhysicalPosition | null {
  if (!hasExactly(value, ['x', 'y'])) return null;
  const { x, y } = value as unknown as PhysicalPosition;
  return { x, y };
}
