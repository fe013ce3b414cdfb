// A countdown widget remembers its window's size and position (physical pixels) across restarts. At
// load the stored geometry is put back when it is sane; a position that would leave the window off
// every monitor is not used, and the window goes back to the primary monitor's bottom-right corner.
import type { Unlisten } from '../../frame/bridge';
import type { PhysicalPosition, PhysicalSize } from '../../frame/dpi';
import type { Monitor } from '../../frame/window';
import { readStoredJsonOrNull, readStoredText, type KeyValueStorage } from '../../frame/storage';
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import type { WidgetVariant } from '../preview';
import { COMPACT_GO_SIZE_MIGRATED_KEY, RING_WIDGET_KEY_BASE, STRICT_WIDGET_KEY_BASE } from '../../frame/keys';

export const WINDOW_MEMORY_FAILED_TEXT = 'تعذر حفظ موضع النافذة.';

/** The host's own placement of the widgets: this far from the work area's right and bottom edges. */
const RIGHT_MARGIN = 16;
const BOTTOM_MARGIN: Readonly<Record<WidgetVariant, number>> = Object.freeze({ ring: 12, classic: 16 });
const MIN_WIDTH = 150;
const MAX_WIDTH = 900;
const MIN_HEIGHT: Readonly<Record<WidgetVariant, number>> = Object.freeze({ ring: 44, classic: 68 });
const MAX_HEIGHT = 600;

export function memoryKeys(variant: WidgetVariant): { size: string; position: string } {
  const base = variant === 'ring' ? RING_WIDGET_KEY_BASE : STRICT_WIDGET_KEY_BASE;
  return { size: `${base}Size`, position: `${base}Position` };
}

export interface WindowMemoryDeps {
  storage: KeyValueStorage | null;
  scaleFactor: () => Promise<number>;
  outerSize: () => Promise<PhysicalSize>;
  setSize: (size: PhysicalSize) => Promise<void>;
  setPosition: (position: PhysicalPosition) => Promise<void>;
  monitors: () => Promise<Monitor[]>;
  onMoved: (handler: (position: PhysicalPosition) => void) => Promise<Unlisten>;
  onResized: (handler: (size: PhysicalSize) => void) => Promise<Unlisten>;
  /** The widget's own listeners (preview started, attention test), registered in the same step. */
  otherListeners: () => Promise<Unlisten[]>;
}

function readObject(storage: KeyValueStorage | null, key: string): Record<string, unknown> | null {
  const value = readStoredJsonOrNull(key, storage);
  return isJsonObject(value) ? value : null;
}

function writeIgnoringFailure(storage: KeyValueStorage | null, key: string, value: unknown): void {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // the next move or resize writes again
  }
}

function sizeIsSane(variant: WidgetVariant, width: unknown, height: unknown): boolean {
  return (
    isFiniteNumber(width) &&
    isFiniteNumber(height) &&
    width >= MIN_WIDTH &&
    width <= MAX_WIDTH &&
    height >= MIN_HEIGHT[variant] &&
    height <= MAX_HEIGHT
  );
}

function insideMonitor(position: PhysicalPosition, size: PhysicalSize, monitor: Monitor): boolean {
  const { x, y } = monitor.position;
  return (
    position.x >= x &&
    position.y >= y &&
    position.x + size.width <= x + monitor.size.width &&
    position.y + size.height <= y + monitor.size.height
  );
}

/** The host's corner of the primary (first listed) monitor's work area for a window of this size. */
export function primaryCorner(
  variant: WidgetVariant,
  monitors: Monitor[],
  size: PhysicalSize,
): PhysicalPosition | null {
  const primary = monitors[0];
  if (!primary) return null;
  const usable = primary.workArea.size.width > 0 && primary.workArea.size.height > 0;
  const area = usable ? primary.workArea : { position: primary.position, size: primary.size };
  return {
    x: area.position.x + area.size.width - size.width - RIGHT_MARGIN,
    y: area.position.y + area.size.height - size.height - BOTTOM_MARGIN[variant],
  };
}

/**
 * The load-time steps, in order; a failure skips the rest and is thrown. Each listener's removal is
 * handed to `keep` as soon as it is registered (the page removes it at once when it has gone away).
 */
export async function restoreWindowMemory(
  variant: WidgetVariant,
  deps: WindowMemoryDeps,
  keep: (removal: Unlisten) => void,
): Promise<void> {
  const keys = memoryKeys(variant);
  const storage = deps.storage;
  const size = readObject(storage, keys.size);
  const position = readObject(storage, keys.position);

  if (variant === 'ring' && size && readStoredText(storage, COMPACT_GO_SIZE_MIGRATED_KEY) === null) {
    // the ring once was 136 px high to hold its go button; that stored height becomes the compact one
    const scale = await deps.scaleFactor();
    const height = own(size, 'height');
    if (isFiniteNumber(height) && Math.abs(height - 136 * scale) < 2) {
      size.height = Math.round(56 * scale);
      storage?.setItem(keys.size, JSON.stringify(size));
    }
    storage?.setItem(COMPACT_GO_SIZE_MIGRATED_KEY, 'true');
  }

  const width = size ? own(size, 'width') : undefined;
  const height = size ? own(size, 'height') : undefined;
  const sizeRestored = sizeIsSane(variant, width, height);
  if (sizeRestored) await deps.setSize({ width: width as number, height: height as number });

  const x = position ? own(position, 'x') : undefined;
  const y = position ? own(position, 'y') : undefined;
  const positionStored = isFiniteNumber(x) && isFiniteNumber(y);
  if (positionStored || sizeRestored) {
    const outer = await deps.outerSize();
    const monitors = await deps.monitors();
    const stored = positionStored ? { x: x as number, y: y as number } : null;
    if (stored && monitors.some((m) => insideMonitor(stored, outer, m))) {
      await deps.setPosition(stored);
    } else {
      // off every monitor, or a restored size at the host's corner: back into the primary monitor's corner
      const corner = primaryCorner(variant, monitors, outer);
      if (corner) await deps.setPosition(corner);
    }
  }

  for (const removal of await deps.otherListeners()) keep(removal);
  keep(await deps.onMoved((p) => writeIgnoringFailure(storage, keys.position, { x: p.x, y: p.y })));
  keep(await deps.onResized((s) => writeIgnoringFailure(storage, keys.size, { width: s.width, height: s.height })));
}

export { COMPACT_GO_SIZE_MIGRATED_KEY };
