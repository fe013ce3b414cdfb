// The coaching bubble driver that each countdown widget runs on every tick: it maps the countdown's
// instant to a slot, picks a text when a new slot begins, writes the bubble record and asks the host to
// show the bubble beside its widget while the text lasts, and to hide it afterwards.
import { invokeCommand } from '../../frame/bridge';
import { pageStorage, type KeyValueStorage } from '../../frame/storage';
import type { CountdownSource } from '../preview';
import {
  bubbleAnimationMs,
  readCoachingAppearance,
  readCoachingBubble,
  SET_COACHING_BUBBLE,
  writeCoachingBubble,
} from './bubble';
import { readCoachingPreferences } from './preferences';
import { coachingSlotAt, enabledCoachingTexts, pickCoachingText } from './rotation';
import { twoMinutesText } from './texts';

/** A preview's text stays this long, besides the animations. */
const PREVIEW_TEXT_MS = 3000;
/** Longest reading time given by a text's length. */
const MAX_READING_MS = 10_000;
const READING_MS_PER_CHARACTER = 85;
/** A live widget that has counted since before the near window opened shows the two-minute text. */
const TWO_MINUTES_LEEWAY_MS = 119_000;

export interface DriverRecord {
  start: number;
  lastKey: string;
  until: number;
  used: Set<string>;
  owner: boolean;
}

export interface DriverDeps {
  /** Resolves when the host bridge can be called. */
  loadBridge: () => Promise<void>;
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>;
  storage: () => KeyValueStorage | null;
  random: () => number;
}

const defaultDeps: DriverDeps = {
  loadBridge: () => Promise.resolve(),
  invoke: (command, args) => invokeCommand(command as typeof SET_COACHING_BUBBLE, args),
  storage: pageStorage,
  random: Math.random,
};

/** How long a text stays on screen, both animations included. */
export function bubbleLifetimeMs(text: string, preview: boolean, durationSeconds: number): number {
  const reading = preview
    ? PREVIEW_TEXT_MS
    : Math.max(durationSeconds * 1000, Math.min(MAX_READING_MS, READING_MS_PER_CHARACTER * text.length));
  return 2 * bubbleAnimationMs + reading;
}

export class CoachingBubbleDriver {
  readonly record: DriverRecord = { start: 0, lastKey: '', until: 0, used: new Set(), owner: false };
  private generation = 0;

  constructor(private readonly deps: DriverDeps = defaultDeps) {}

  /** One reaction; every failure ends it silently, keeping what the record already holds. */
  async react(source: CountdownSource | null, now: number, active: boolean, variant: string): Promise<void> {
    const generation = ++this.generation;
    try {
      await this.deps.loadBridge();
      if (generation !== this.generation) return;
      await this.step(source, now, active, variant);
    } catch {
      // the next tick tries again as long as this widget owns the bubble
    }
  }

  /** When this widget's bubble should next be hidden (the end of its text), or Infinity. */
  hideDueAfter(now: number): number {
    const { owner, until } = this.record;
    return owner && until > now ? until : Infinity;
  }

  private hide(variant: string): Promise<unknown> {
    return this.deps.invoke(SET_COACHING_BUBBLE, { variant, visible: false });
  }

  private async step(source: CountdownSource | null, now: number, active: boolean, variant: string): Promise<void> {
    const record = this.record;
    const storage = this.deps.storage();
    if (!active || !source) {
      if (record.owner) {
        await this.hide(variant);
        record.owner = false;
        record.lastKey = '';
        record.until = 0;
      }
      return;
    }
    if (source.start !== record.start) {
      record.start = source.start;
      record.lastKey = '';
      record.until = 0;
      record.used = new Set();
    }
    const preferences = readCoachingPreferences(storage);
    const slot = coachingSlotAt(source, now, preferences);
    if (!slot) {
      if (record.owner) {
        await this.hide(variant);
        record.owner = false;
      }
      return;
    }
    const stored = readCoachingBubble(storage);
    if (stored && stored.start === source.start && stored.variant === variant && stored.until > now) {
      record.until = stored.until;
      record.owner = true;
    }
    if (slot.key !== record.lastKey) {
      record.lastKey = slot.key;
      const preview = source.demo === true;
      const text =
        !preview &&
        slot.group === 'near' &&
        source.ready - now > TWO_MINUTES_LEEWAY_MS &&
        enabledCoachingTexts('near', storage).includes(twoMinutesText)
          ? twoMinutesText
          : pickCoachingText(slot.group, record.used, preview, this.deps.random, storage);
      if (text !== null) {
        record.until = now + bubbleLifetimeMs(text, preview, preferences.duration);
        writeCoachingBubble({ text, until: record.until, variant, start: source.start }, storage);
        record.owner = true;
      }
    }
    if (record.owner) {
      const visible = now < record.until;
      await this.deps.invoke(SET_COACHING_BUBBLE, { variant, visible, shape: readCoachingAppearance(storage).shape });
      if (!visible) record.owner = false;
    }
  }
}
