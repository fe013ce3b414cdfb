// The core of the page's bridge to the host: command invocation and the desktop test.
//
// The host injects `__SALVEK_BRIDGE__` into every page it shows; a plain browser has none, and then every
// host call fails and the pages skip the host's features (see `isDesktopApp`). The rest of the bridge
// (window, events, sizes and positions, the opener, start at login) lives in separate modules that are
// loaded on first use through `loaders.ts`; they import this core, and the core imports none of them.
import type { HostCommandName } from './commands';

/** What the host places in the page's global scope. */
export interface SalvekBridge {
  /** The label of this page's window. Informative only: the host knows the caller without it. */
  readonly label: string;
  /** Resolves with the reply's JSON text; rejects with an Error carrying the host's error text. */
  invoke(name: string, argsJson: string): Promise<string>;
  /** Receives every host event that reaches this window; returns the removal function. */
  onEvent(handler: (name: string, payloadJson: string) => void): () => void;
}

declare global {
  var __SALVEK_BRIDGE__: SalvekBridge | undefined;
}

/** The error text of a host call made without the host (a plain browser). */
export const NO_HOST_TEXT = 'the desktop host is not available';

/** The bridge object, or null in a plain browser. */
export function hostBridge(): SalvekBridge | null {
  try {
    const bridge = globalThis.__SALVEK_BRIDGE__;
    return bridge && typeof bridge.invoke === 'function' && typeof bridge.onEvent === 'function' ? bridge : null;
  } catch {
    return null;
  }
}

/** True when the page runs inside the application. Asks the host nothing. */
export function isDesktopApp(): boolean {
  return hostBridge() !== null;
}

/** The host's error text of a failed call as an Error; anything else is turned into text once. */
function asError(reason: unknown): Error {
  if (reason instanceof Error) return reason;
  return new Error(typeof reason === 'string' ? reason : String(reason));
}

/**
 * Calls a host command: one of the application's commands, or a shell command "plugin:<module>|<name>".
 * Resolves with the reply's value; rejects with an Error whose message is the host's error text.
 */
export async function invokeCommand<T = unknown>(name: HostCommandName, args?: Record<string, unknown>): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) throw new Error(NO_HOST_TEXT);
  let reply: string;
  try {
    reply = await bridge.invoke(name, JSON.stringify(args ?? {}));
  } catch (reason) {
    throw asError(reason);
  }
  if (reply === '' || reply === undefined || reply === null) return null as T;
  try {
    return JSON.parse(reply) as T;
  } catch {
    throw new Error(`unreadable reply to ${name}`);
  }
}

/** A host event as the listeners receive it. */
export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

export type Unlisten = () => void;
