// An in-memory stand-in for the page's local storage, for tests: it can run out of room
// (a quota in characters, as the real one counts) and can refuse writes to chosen keys.

import type { KeyValueStorage } from '../storage';

export class MemoryStorage implements KeyValueStorage {
  private readonly items = new Map<string, string>();
  /** Total characters of keys and values the storage holds at most. */
  quota = Number.POSITIVE_INFINITY;
  /** Keys whose writes throw, as a full storage does. */
  readonly refusedKeys = new Set<string>();
  writes = 0;

  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.items.set(key, value);
  }

  getItem(key: string): string | null {
    return this.items.has(key) ? (this.items.get(key) as string) : null;
  }

  setItem(key: string, value: string): void {
    const text = String(value);
    const used = this.used() - (this.items.has(key) ? key.length + (this.items.get(key) as string).length : 0);
    if (this.refusedKeys.has(key) || used + key.length + text.length > this.quota) {
      throw new DOMException(`Setting the value of '${key}' exceeded the quota.`, 'QuotaExceededError');
    }
    this.writes += 1;
    this.items.set(key, text);
  }

  removeItem(key: string): void {
    this.items.delete(key);
  }

  used(): number {
    let total = 0;
    for (const [key, value] of this.items) total += key.length + value.length;
    return total;
  }

  /** Every stored item, for comparing whole storages. */
  snapshot(): Record<string, string> {
    return Object.fromEntries(this.items);
  }
}
