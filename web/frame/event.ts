// Named events between the host and the pages. The host delivers every event addressed to this window
// (to all windows, or to this one) through the bridge; listeners are kept here and filtered by name.
import { hostBridge, invokeCommand, NO_HOST_TEXT, type HostEvent, type Unlisten } from './bridge';

/**
 * Runs `handler` for every event named `name` that reaches this window. Resolves with the removal
 * function once the host has accepted the listener; rejects when the host refuses it.
 */
export async function listenEvent<T = unknown>(
  name: string,
  handler: (event: HostEvent<T>) => void,
): Promise<Unlisten> {
  const bridge = hostBridge();
  if (!bridge) throw new Error(NO_HOST_TEXT);
  await invokeCommand('plugin:event|listen', { event: name });
  const remove = bridge.onEvent((eventName, payloadJson) => {
    if (eventName !== name) return;
    let payload: T;
    try {
      payload = JSON.parse(payloadJson) as T;
    } catch {
      return; // the host sends JSON text; anything else is not an event of ours
    }
    handler({ event: eventName, payload });
  });
  let removed = false;
  return () => {
    if (removed) return;
    removed = true;
    remove();
    invokeCommand('plugin:event|unlisten', { event: name }).catch(() => {});
  };
}

/** Sends an event to every window, this one included. Resolves once sent. */
export async function emitEvent(name: string, payload?: unknown): Promise<void> {
  await invokeCommand('plugin:event|emit', payload === undefined ? { event: name } : { event: name, payload });
}
