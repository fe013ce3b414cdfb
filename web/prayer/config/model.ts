// The user's settings as stored under "salvek.config": their types, the prayer ids, the defaults of a
// new installation and the reminder style's preset.
//
// Fields this program does not know are carried along untouched, at the top level, inside a mosque and
// inside the per-prayer maps: a newer version's settings survive a round trip.

import { calculationMethods } from '../methods';
import { cloneJson, deepFreeze } from '../plain';

/** The prayer ids, in order. */
export const prayerIds = Object.freeze(['fajr', 'dhuhr', 'asr', 'maghrib', 'isha'] as const);

export type PrayerId = (typeof prayerIds)[number];

export function isPrayerId(value: unknown): value is PrayerId {
  return typeof value === 'string' && (prayerIds as readonly string[]).includes(value);
}

export type PerPrayer<T> = { [P in PrayerId]: T };

export type NotificationStyle = 'strict' | 'legacy';
export type StrictFinalBackground = 'inherit' | 'aurora18' | 'soft8' | 'arch16' | 'horizon17' | 'steps19';
export type StrictFinalMethod = 'confirm' | 'digits' | 'word';

export interface Mosque {
  id: string;
  name: string;
  travel: number;
  prepare: number;
  returnMinutes: number;
  congregation: number;
  iqamah: PerPrayer<number>;
  /** Older configurations give preparation and travel as one figure. */
  journeyMinutes?: number;
}

export interface SimpleJourney {
  prepare: number;
  travel: number;
}

export interface AppConfig {
  version: 1;
  useCustomMosques?: boolean;
  notificationStyle: NotificationStyle;
  strictMode: boolean;
  strictAttention: 'gentle' | 'clear';
  strictForceMotion: boolean;
  strictStyle: 'classic' | 'ring';
  strictFinalExperimental: boolean;
  strictFinalDailyLimit?: number;
  timeFormat: '12h' | '24h';
  reflectionKind: 'mixed' | 'verse' | 'thought';
  varyMessages: boolean;
  varyBackgrounds: boolean;
  city: string;
  latitude: number;
  longitude: number;
  timeZone: string;
  method: string;
  hanafi: boolean;
  lead: number;
  windDown: number;
  early: number;
  snooze: number;
  maxSnoozes: number;
  launchAtLogin: boolean;
  mosques: Mosque[];
  mosqueByPrayer: PerPrayer<string>;
  offsets: PerPrayer<number>;
  simpleJourney?: SimpleJourney;
  strictFinalMethod?: StrictFinalMethod;
  strictFinalMinutes?: number;
  strictFinalBackground?: StrictFinalBackground;
  strictFinalBackgroundMotion?: boolean;
  strictFinalLiveBackground?: boolean;
}

/** Photo backgrounds of the background library that the prayer screen may name, and "inherit". */
export const strictFinalBackgroundValues: readonly StrictFinalBackground[] = Object.freeze([
  'inherit',
  'aurora18',
  'soft8',
  'arch16',
  'horizon17',
  'steps19',
]);

/** The configuration of a new installation. Frozen: take a copy with `copyOfDefaultConfig`. */
export const defaultConfig: AppConfig = deepFreeze<AppConfig>({
  version: 1,
  useCustomMosques: false,
  notificationStyle: 'strict',
  strictMode: true,
  strictAttention: 'gentle',
  strictForceMotion: true,
  strictStyle: 'ring',
  strictFinalExperimental: true,
  strictFinalDailyLimit: 4,
  timeFormat: '12h',
  reflectionKind: 'mixed',
  varyMessages: true,
  varyBackgrounds: true,
  city: 'الإسماعيلية',
  latitude: 30.5938,
  longitude: 32.2699,
  timeZone: 'Africa/Cairo',
  method: 'egyptian',
  hanafi: false,
  lead: 15,
  windDown: 5,
  early: 0,
  snooze: 2,
  maxSnoozes: 2,
  launchAtLogin: false,
  mosques: [
    {
      id: 'main',
      name: 'المسجد الافتراضي',
      travel: 3,
      prepare: 2,
      returnMinutes: 3,
      congregation: 15,
      iqamah: { fajr: 15, dhuhr: 15, asr: 15, maghrib: 5, isha: 15 },
    },
  ],
  mosqueByPrayer: { fajr: 'main', dhuhr: 'main', asr: 'main', maghrib: 'main', isha: 'main' },
  offsets: { fajr: 0, dhuhr: 0, asr: 0, maghrib: 0, isha: 0 },
});

export function copyOfDefaultConfig(): AppConfig {
  return cloneJson(defaultConfig);
}

/** Whether the id names one of the nine built-in methods (neither "manual" nor a Hanafi variant). */
export function isBuiltInMethodId(value: unknown): value is string {
  return typeof value === 'string' && calculationMethods.some((method) => method.id === value);
}

export interface NotificationStylePreset {
  notificationStyle: NotificationStyle;
  strictMode: boolean;
  strictStyle: 'ring';
  strictFinalExperimental: boolean;
}

export function notificationStylePreset(style: NotificationStyle): NotificationStylePreset {
  return {
    notificationStyle: style,
    strictMode: style === 'strict',
    strictStyle: 'ring',
    strictFinalExperimental: style === 'strict',
  };
}
