// Operations on the page's own window. Every operation applies to the window that shows the calling
// page: the host takes the window from the channel the call arrived on, never from the page.
import { hostBridge, invokeCommand, type HostEvent, type Unlisten } from './bridge';
import type { ShellCommandName } from './commands';
import { readPhysicalPosition, readPhysicalSize, type PhysicalPosition, type PhysicalSize } from './dpi';
import { listenEvent } from './event';

/** A handle on the page's own window; take it once for a sequence of operations. */
export interface OwnWindow {
  readonly label: string;
}

export interface Monitor {
  name: string | null;
  scaleFactor: number;
  position: PhysicalPosition;
  size: PhysicalSize;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
}

/** The events by which the host tells one window that it moved or was resized. */
export const WINDOW_MOVED_EVENT = 'salvek://window-moved';
export const WINDOW_RESIZED_EVENT = 'salvek://window-resized';

export function ownWindow(): OwnWindow {
  return { label: hostBridge()?.label ?? '' };
}

function unexpected(command: string): Error {
  return new Error(`unexpected reply to ${command}`);
}

async function sizeOf(command: ShellCommandName): Promise<PhysicalSize> {
  const size = readPhysicalSize(await invokeCommand(command));
  if (!size) throw unexpected(command);
  return size;
}

export async function getScaleFactor(_win: OwnWindow): Promise<number> {
  const value = await invokeCommand('plugin:window|scale_factor');
  if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0)
    throw unexpected('plugin:window|scale_factor');
  return value;
}

/** Physical size of the window's content area. */
export function getInnerSize(_win: OwnWindow): Promise<PhysicalSize> {
  return sizeOf('plugin:window|inner_size');
}

/** Physical size of the whole window. */
export function getOuterSize(_win: OwnWindow): Promise<PhysicalSize> {
  return sizeOf('plugin:window|outer_size');
}

export async function setWindowSize(_win: OwnWindow, size: PhysicalSize): Promise<void> {
  await invokeCommand('plugin:window|set_size', { width: size.width, height: size.height });
}

/** Moves the window's top-left corner to the physical position. */
export async function setWindowPosition(_win: OwnWindow, position: PhysicalPosition): Promise<void> {
  await invokeCommand('plugin:window|set_position', { x: position.x, y: position.y });
}

/** The handler gets each new physical position of the window. */
export function onWindowMoved(_win: OwnWindow, handler: (position: PhysicalPosition) => void): Promise<Unlisten> {
  return listenEvent(WINDOW_MOVED_EVENT, (event) => {
    const position = readPhysicalPosition(event.payload);
    if (position) handler(position);
  });
}

/** The handler gets each new physical size of the window, the measure `setWindowSize` takes. */
export function onWindowResized(_win: OwnWindow, handler: (size: PhysicalSize) => void): Promise<Unlisten> {
  return listenEvent(WINDOW_RESIZED_EVENT, (event) => {
    const size = readPhysicalSize(event.payload);
    if (size) handler(size);
  });
}

/** Call on a pointer press: the window follows the pointer until the button is released. */
export async function startWindowDrag(_win: OwnWindow): Promise<void> {
  await invokeCommand('plugin:window|start_dragging');
}

/** Call on a pointer press: resizes the window from its bottom-right corner until release. */
export async function startWindowResize(_win: OwnWindow): Promise<void> {
  await invokeCommand('plugin:window|start_resize_dragging', { direction: 'SouthEast' });
}

export async function isWindowVisible(_win: OwnWindow): Promise<boolean> {
  const value = await invokeCommand('plugin:window|is_visible');
  if (typeof value !== 'boolean') throw unexpected('plugin:window|is_visible');
  return value;
}

function readMonitor(value: unknown): Monitor | null {
  if (typeof value !== 'object' || value === null) return null;
  const m = value as Record<string, unknown>;
  const area = m.workArea as Record<string, unknown> | null | undefined;
  const position = readPhysicalPosition(m.position);
  const size = readPhysicalSize(m.size);
  const areaPosition = readPhysicalPosition(area?.position);
  const areaSize = readPhysicalSize(area?.size);
  if (!position || !size || !areaPosition || !areaSize) return null;
  const scaleFactor = typeof m.scaleFactor === 'number' && Number.isFinite(m.scaleFactor) ? m.scaleFactor : 1;
  const name = typeof m.name === 'string' ? m.name : null;
  return { name, scaleFactor, position, size, workArea: { position: areaPosition, size: areaSize } };
}

/** Every monitor, in physical pixels. */
export async function listMonitors(_win: OwnWindow): Promise<Monitor[]> {
  const value = await invokeCommand('plugin:window|available_monitors');
  if (!Array.isArray(value)) throw unexpected('plugin:window|available_monitors');
  const monitors = value.map(readMonitor);
  if (monitors.some((m) => m === null)) throw unexpected('plugin:window|available_monitors');
  return monitors as Monitor[];
}

/** As `listenEvent`: events of that name sent to every window or to this one. */
export function listenWindowEvent<T = unknown>(
  _win: OwnWindow,
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<Unlisten> {
  return listenEvent<T>(name, handler);
}
