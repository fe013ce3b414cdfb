// Which coaching text shows when: the slot of an instant within a countdown, and the pick of a fresh text
// for a slot. The stored rotation per group spreads the texts over countdowns and days; previews keep
// their own rotation so that trying the widget out does not use up the live texts.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../../frame/storage';
import { isJsonObject, own } from '../../prayer/plain';
import type { CountdownSource } from '../preview';
import { visibleContentItems } from '../../prayer/content/library';
import type { CoachingPreferences } from './preferences';
import { coachingMessageItems, twoMinutesText, type CoachingGroup } from './texts';
import { COACHING_ROTATION_PREFIX } from '../../frame/keys';

export interface CoachingSlot {
  /** Identifies the slot within one countdown. */
  key: string;
  group: CoachingGroup;
}

export interface CoachingRotationState {
  /** The texts already shown in the group's current cycle. */
  seen: string[];
  /** The text shown last. */
  last: string;
}

/** The live near window: the last two minutes of the wind-down. */
export const NEAR_WINDOW_MS = 120_000;
/** The wind-down a preview's interval is scaled from. */
const PREVIEW_REFERENCE_WORK_MS = 900_000;
const PREVIEW_MIN_INTERVAL_MS = 8000;
const rotatingGroups: readonly CoachingGroup[] = Object.freeze(['intention', 'finish', 'detach', 'move']);

export function coachingRotationKey(group: CoachingGroup, preview: boolean): string {
  return `${COACHING_ROTATION_PREFIX}${preview ? 'preview' : 'live'}.${group}`;
}

/** The enabled texts of a group: the built-ins and the user's own, less the hidden ones. */
export function enabledCoachingTexts(group: CoachingGroup, storage: KeyValueStorage | null = pageStorage()): string[] {
  return visibleContentItems('coaching', coachingMessageItems, storage)
    .filter((item) => item.group === group)
    .map((item) => item.text);
}

/** The slot of `t` in the countdown, or null when coaching is off or `t` is outside it. */
export function coachingSlotAt(
  source: CountdownSource,
  t: number,
  preferences: CoachingPreferences,
): CoachingSlot | null {
  const { start, ready, adhan } = source;
  if (!preferences.enabled || t < start || t >= adhan) return null;
  if (t >= ready) return { key: `${start}:prepare`, group: 'prepare' };
  const preview = source.demo === true;
  const work = ready - start;
  const interval = preview
    ? Math.max(PREVIEW_MIN_INTERVAL_MS, (preferences.interval * 1000 * work) / PREVIEW_REFERENCE_WORK_MS)
    : preferences.interval * 1000;
  if (preferences.mode === 'stage') return { key: `${start}:work`, group: 'intention' };
  const near = preview ? 0.2 * work : NEAR_WINDOW_MS;
  if (work > near && ready - t <= near) return { key: `${start}:near`, group: 'near' };
  const n = Math.floor((t - start) / interval);
  return { key: `${start}:work:${n}`, group: rotatingGroups[n % rotatingGroups.length] };
}

function readRotation(
  storage: KeyValueStorage | null,
  key: string,
  candidates: ReadonlySet<string>,
): CoachingRotationState {
  const value = readStoredJsonOrNull(key, storage);
  if (!isJsonObject(value)) return { seen: [], last: '' };
  const seen = own(value, 'seen');
  const last = own(value, 'last');
  return {
    seen: Array.isArray(seen) ? seen.filter((t): t is string => typeof t === 'string' && candidates.has(t)) : [],
    last: typeof last === 'string' ? last : '',
  };
}

/**
 * A fresh text of the group, not in `used` (the texts this widget showed in this countdown), preferring
 * texts not yet seen in the group's cycle and never the last one while another is available. Adds the
 * pick to `used` and stores the rotation (a storage failure is ignored). Null when nothing is fresh.
 */
export function pickCoachingText(
  group: CoachingGroup,
  used: Set<string>,
  preview: boolean,
  random: () => number = Math.random,
  storage: KeyValueStorage | null = pageStorage(),
): string | null {
  const candidates = [...new Set(enabledCoachingTexts(group, storage))].filter(
    (text) => group !== 'near' || text !== twoMinutesText,
  );
  const fresh = candidates.filter((text) => !used.has(text));
  if (fresh.length === 0) return null;
  const key = coachingRotationKey(group, preview);
  const state = readRotation(storage, key, new Set(candidates));
  let seen = state.seen;
  let pool = fresh.filter((text) => !seen.includes(text));
  if (pool.length === 0) {
    seen = [];
    pool = fresh;
  }
  const withoutLast = pool.filter((text) => text !== state.last);
  if (withoutLast.length > 0) pool = withoutLast;
  const count = pool.length;
  const pick = pool[Math.min(count - 1, Math.max(0, Math.floor(random() * count)))];
  used.add(pick);
  try {
    storage?.setItem(key, JSON.stringify({ seen: [...new Set([...seen, pick])], last: pick }));
  } catch {
    // the rotation only spreads the texts; a full storage is no reason to show nothing
  }
  return pick;
}
