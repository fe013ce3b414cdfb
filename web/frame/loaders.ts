// The bridge's on-demand modules. The bundler gives each its own file; an import after the first reuses
// it. Only this module names them, so the bridge core stays free of a cycle with them.
import type { HostEvent, Unlisten } from './bridge';

export const loadWindowModule = () => import('./window');
export const loadEventModule = () => import('./event');
export const loadOpenerModule = () => import('./opener');
export const loadAutostartModule = () => import('./autostart');

/** `listenEvent` of the event module, loaded on first use. */
export async function listenEvent<T = unknown>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<Unlisten> {
  return (await loadEventModule()).listenEvent<T>(name, handler);
}

/** `emitEvent` of the event module, loaded on first use. */
export async function emitEvent(name: string, payload?: unknown): Promise<void> {
  return (await loadEventModule()).emitEvent(name, payload);
}
