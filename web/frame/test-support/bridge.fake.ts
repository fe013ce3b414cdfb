// A stand-in for the host's bridge object in unit tests: records every call, answers from a table of
// replies and delivers events the way the host does (to every handler; the page filters by name).
import type { SalvekBridge } from '../bridge';
import { windowLabels } from '../labels';

export type FakeReply = unknown | ((args: Record<string, unknown>) => unknown);

export interface FakeBridge extends SalvekBridge {
  calls: { name: string; args: Record<string, unknown> }[];
  /** Replies by command name; a function is called with the arguments and may throw (or reject) to fail. */
  replies: Map<string, FakeReply>;
  /** Sends a host event to this page. */
  deliver(name: string, payload: unknown): void;
  handlerCount(): number;
}

/** Thrown by a reply function: the call fails with exactly this text. */
export class HostRefusal extends Error {}

export function installFakeBridge(label: string = windowLabels.main): FakeBridge {
  const handlers = new Set<(name: string, payloadJson: string) => void>();
  const bridge: FakeBridge = {
    label,
    calls: [],
    replies: new Map(),
    async invoke(name, argsJson) {
      const args = JSON.parse(argsJson) as Record<string, unknown>;
      bridge.calls.push({ name, args });
      if (!bridge.replies.has(name)) throw new Error(`Command ${name} not found`);
      const reply = bridge.replies.get(name);
      // A reply function may answer later with a promise.
      const value: unknown = await (typeof reply === 'function'
        ? (reply as (a: Record<string, unknown>) => unknown)(args)
        : reply);
      return JSON.stringify(value === undefined ? null : value);
    },
    onEvent(handler) {
      handlers.add(handler);
      return () => handlers.delete(handler);
    },
    deliver(name, payload) {
      for (const h of [...handlers]) h(name, JSON.stringify(payload));
    },
    handlerCount: () => handlers.size,
  };
  globalThis.__SALVEK_BRIDGE__ = bridge;
  return bridge;
}

export function removeFakeBridge(): void {
  delete globalThis.__SALVEK_BRIDGE__;
}
