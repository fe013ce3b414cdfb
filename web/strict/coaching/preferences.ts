// The user's coaching preferences ("salvek.coachingPreferences"), edited in settings and read by the
// countdown widgets on every tick. Each field falls back to its default on its own.
import { pageStorage, readStoredJsonOrNull, type KeyValueStorage } from '../../frame/storage';
import { isJsonObject, isReal, own } from '../../prayer/plain';
import { COACHING_PREFERENCES_KEY } from '../../frame/keys';

export type CoachingMode = 'repeat' | 'stage';

export interface CoachingPreferences {
  enabled: boolean;
  /** "repeat": a new text every interval; "stage": one text per phase. */
  mode: CoachingMode;
  /** Seconds between texts while winding down, 30..900. */
  interval: number;
  /** Seconds a text stays, 4..15. */
  duration: number;
}

export const COACHING_INTERVAL_RANGE = Object.freeze({ min: 30, max: 900 });
export const COACHING_DURATION_RANGE = Object.freeze({ min: 4, max: 15 });

export const defaultCoachingPreferences: Readonly<CoachingPreferences> = Object.freeze({
  enabled: true,
  mode: 'repeat',
  interval: 180,
  duration: 6,
});

export function readCoachingPreferences(storage: KeyValueStorage | null = pageStorage()): CoachingPreferences {
  const value = readStoredJsonOrNull(COACHING_PREFERENCES_KEY, storage);
  const stored = isJsonObject(value) ? value : {};
  const interval = own(stored, 'interval');
  const duration = own(stored, 'duration');
  return {
    enabled: own(stored, 'enabled') !== false,
    mode: own(stored, 'mode') === 'stage' ? 'stage' : 'repeat',
    interval: isReal(interval, COACHING_INTERVAL_RANGE.min, COACHING_INTERVAL_RANGE.max)
      ? interval
      : defaultCoachingPreferences.interval,
    duration: isReal(duration, COACHING_DURATION_RANGE.min, COACHING_DURATION_RANGE.max)
      ? duration
      : defaultCoachingPreferences.duration,
  };
}

export { COACHING_PREFERENCES_KEY };
