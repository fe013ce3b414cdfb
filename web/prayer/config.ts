// The user's settings: the stored form under "salvek.config", its defaults, the all-or-nothing
// check every reader applies, the retirement of the legacy reminder style, and the main
// window's reads and writes of the key with the texts it shows.
//
// Fields this module does not know are carried along untouched, at the top level, inside a
// mosque and inside the per-prayer maps: a newer version's settings survive a round trip.

import { calculationMethods } from './methods';
import {
  cloneJson,
  isJsonObject,
  isNonBlankText,
  isReal,
  isWhole,
  own,
  parseJson,
  present,
  type JsonObject,
} from './plain';
import {
  guardedWrites,
  pageStorage,
  readStoredText,
  REFUSED_CONFIG_BACKUP_KEY,
  writeStoredTexts,
  type KeyValueStorage,
  type StoredWrite,
  type WriteOutcome,
} from './stored';
import { isValidTimeZone } from './tz';

export const CONFIG_KEY = 'salvek.config';
export const LEGACY_ARCHIVE_KEY = 'salvek.archivedLegacyConfig';

/** Arabic name of each prayer; its keys, in order, are the prayer ids. */
export const arabicPrayerNames = Object.freeze({
  fajr: 'الفجر',
  dhuhr: 'الظهر',
  asr: 'العصر',
  maghrib: 'المغرب',
  isha: 'العشاء',
} as const);

export type PrayerId = keyof typeof arabicPrayerNames;

export const prayerIds: readonly PrayerId[] = Object.freeze(Object.keys(arabicPrayerNames) as PrayerId[]);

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

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null) {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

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

const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const oneOf =
  (...allowed: readonly string[]) =>
  (value: unknown): boolean =>
    typeof value === 'string' && allowed.includes(value);
const isMinutes120 = (value: unknown) => isReal(value, 0, 120);

function isSimpleJourney(value: unknown): boolean {
  return isJsonObject(value) && isMinutes120(own(value, 'prepare')) && isMinutes120(own(value, 'travel'));
}

// Optional and replaced fields: each is tested only when present.
const optionalFieldTests: ReadonlyArray<[string, (value: unknown) => boolean]> = [
  ['useCustomMosques', isBoolean],
  ['simpleJourney', isSimpleJourney],
  ['notificationStyle', oneOf('strict', 'legacy')],
  ['strictFinalBackground', oneOf(...strictFinalBackgroundValues)],
  ['strictFinalBackgroundMotion', isBoolean],
  ['strictFinalLiveBackground', isBoolean],
  ['strictFinalExperimental', isBoolean],
  ['strictFinalMethod', oneOf('confirm', 'digits', 'word')],
  ['strictFinalMinutes', (value) => isWhole(value, 1, 5)],
  ['strictFinalDailyLimit', (value) => isWhole(value, 0, 10)],
  ['strictStyle', oneOf('classic', 'ring')],
  ['strictMode', isBoolean],
  ['strictForceMotion', isBoolean],
  ['strictAttention', oneOf('gentle', 'clear')],
];

function everyPrayer(map: unknown, test: (value: unknown) => boolean): boolean {
  return isJsonObject(map) && prayerIds.every((id) => test(own(map, id)));
}

function mosquesAreValid(value: unknown): value is unknown[] {
  if (!Array.isArray(value) || value.length < 1 || value.length > 20) return false;
  const seen = new Set<string>();
  for (const mosque of value) {
    if (!isJsonObject(mosque)) return false;
    const id = own(mosque, 'id');
    if (typeof id !== 'string' || seen.has(id)) return false;
    seen.add(id);
    if (!isNonBlankText(own(mosque, 'name'))) return false;
    if (present(mosque, 'journeyMinutes') && !isReal(own(mosque, 'journeyMinutes'), 0, 240)) return false;
    for (const field of ['travel', 'prepare', 'returnMinutes', 'congregation']) {
      if (!isMinutes120(own(mosque, field))) return false;
    }
    if (!everyPrayer(own(mosque, 'iqamah'), (minutes) => isReal(minutes, 0, 90))) return false;
  }
  return true;
}

function isAcceptable(value: unknown): value is JsonObject {
  if (!isJsonObject(value)) return false;
  for (const [field, test] of optionalFieldTests) {
    if (present(value, field) && !test(own(value, field))) return false;
  }
  if (own(value, 'version') !== 1) return false;
  if (!isNonBlankText(own(value, 'city'))) return false;
  if (!isReal(own(value, 'latitude'), -89, 89)) return false;
  if (!isReal(own(value, 'longitude'), -180, 180)) return false;
  if (!isValidTimeZone(own(value, 'timeZone'))) return false;
  if (!isBuiltInMethodId(own(value, 'method'))) return false;
  if (!isBoolean(own(value, 'hanafi')) || !isBoolean(own(value, 'launchAtLogin'))) return false;
  if (!['lead', 'windDown', 'early'].every((field) => isMinutes120(own(value, field)))) return false;
  if (!isReal(own(value, 'snooze'), 1, 10) || !isReal(own(value, 'maxSnoozes'), 0, 10)) return false;
  const mosques = own(value, 'mosques');
  if (!mosquesAreValid(mosques)) return false;
  const ids = new Set(mosques.map((mosque) => own(mosque as JsonObject, 'id')));
  if (!everyPrayer(own(value, 'mosqueByPrayer'), (id) => typeof id === 'string' && ids.has(id))) return false;
  if (!everyPrayer(own(value, 'offsets'), (minutes) => isReal(minutes, -30, 30))) return false;
  if (present(value, 'timeFormat') && !oneOf('12h', '24h')(own(value, 'timeFormat'))) return false;
  if (present(value, 'reflectionKind') && !oneOf('mixed', 'verse', 'thought')(own(value, 'reflectionKind'))) {
    return false;
  }
  if (present(value, 'varyMessages') && !isBoolean(own(value, 'varyMessages'))) return false;
  if (present(value, 'varyBackgrounds') && !isBoolean(own(value, 'varyBackgrounds'))) return false;
  return true;
}

/**
 * Accepts or refuses a parsed JSON value as a whole. Accepted: a copy with every field as given,
 * the reminder style's preset applied and the filled fields put in. Never throws, never writes.
 */
export function validateConfig(value?: unknown): AppConfig | undefined {
  if (!isAcceptable(value)) return undefined;
  const config = cloneJson(value) as unknown as AppConfig;
  const style = (own(value, 'notificationStyle') as NotificationStyle | undefined) ?? 'strict';
  Object.assign(config, notificationStylePreset(style));
  config.strictAttention = 'gentle';
  config.strictForceMotion = true;
  if (!present(config, 'timeFormat')) config.timeFormat = '12h';
  if (!present(config, 'reflectionKind')) config.reflectionKind = 'mixed';
  if (!present(config, 'varyMessages')) config.varyMessages = true;
  if (!present(config, 'varyBackgrounds')) config.varyBackgrounds = true;
  return config;
}

/**
 * The main window's loader: validation, then the one-time archive of a legacy configuration,
 * then the strict preset. Storage failures around the archive are ignored.
 */
export function migrateConfig(value?: unknown, storage: KeyValueStorage | null = pageStorage()): AppConfig | undefined {
  const config = validateConfig(value);
  if (!config) return undefined;
  if (config.notificationStyle === 'legacy' && storage) {
    try {
      const archived = storage.getItem(LEGACY_ARCHIVE_KEY);
      if (archived === null || archived === '') storage.setItem(LEGACY_ARCHIVE_KEY, JSON.stringify(value));
    } catch {
      // The archive is a courtesy; the migrated configuration does not depend on it.
    }
  }
  return Object.assign(config, notificationStylePreset('strict'));
}

// Texts of the main window and the settings page around the configuration.
export const CONFIG_WRITE_FAILED_TEXT = 'تعذر الحفظ المحلي؛ صدّر إعداداتك قبل إغلاق الصفحة.';
export const SETTINGS_SAVED_TEXT = 'تم حفظ التفضيلات محليًا.';
export const SETTINGS_REFUSED_TEXT = 'راجع الموقع والمنطقة الزمنية والمدد؛ توجد قيمة غير صالحة.';
export const SETTINGS_IMPORTED_TEXT = 'تم تحميل الإعدادات للمراجعة؛ اضغط حفظ لتطبيقها.';
export const SETTINGS_FILE_REFUSED_TEXT = 'ملف الإعدادات غير صالح.';
/** Shown once at start when the stored settings could not be used; they are kept apart. */
export const STORED_CONFIG_REFUSED_TEXT =
  'تعذر قراءة إعداداتك المحفوظة، فبدأنا بالإعدادات الافتراضية. احتفظنا بنسخة من القديمة جانبًا ولم نحذفها.';

/** The stored text parsed, or undefined when it is absent, empty, null or not JSON. */
function parseStored(text: string | null): unknown {
  if (text === null || text === '') return undefined;
  return parseJson(text) ?? undefined;
}

/** Whether a stored text holds settings that no reader can use (so they must not be overwritten unseen). */
export function isRefusedConfigText(text: string): boolean {
  if (text === '') return false;
  const parsed = parseJson(text);
  if (parsed === null) return false;
  return validateConfig(parsed) === undefined;
}

/** A widget's read: the stored configuration when it is valid, else null. */
export function readStoredConfig(storage: KeyValueStorage | null = pageStorage()): AppConfig | null {
  return validateConfig(parseStored(readStoredText(storage, CONFIG_KEY))) ?? null;
}

export interface StartupConfig {
  config: AppConfig;
  /** A notice for the user, when the stored settings could not be used. */
  notice: string | null;
}

/**
 * The main window's read at its start: the migrated stored configuration, or a copy of the
 * default. A refused stored text stays where it is until the first write sets it aside.
 */
export function loadStartupConfig(storage: KeyValueStorage | null = pageStorage()): StartupConfig {
  const text = readStoredText(storage, CONFIG_KEY);
  const config = migrateConfig(parseStored(text), storage);
  if (config) return { config, notice: null };
  return {
    config: copyOfDefaultConfig(),
    notice: text !== null && isRefusedConfigText(text) ? STORED_CONFIG_REFUSED_TEXT : null,
  };
}

/**
 * The writes that store a configuration: a refused stored text is set aside first, so it is
 * never lost to the overwrite. Put these first in the main window's group of writes.
 */
export function configWrites(storage: KeyValueStorage | null, config: AppConfig): StoredWrite[] {
  return guardedWrites(storage, CONFIG_KEY, JSON.stringify(config), REFUSED_CONFIG_BACKUP_KEY, isRefusedConfigText);
}

/** Stores the configuration alone; a failure leaves the stored text as it was. */
export function writeConfig(storage: KeyValueStorage | null, config: AppConfig): WriteOutcome {
  return writeStoredTexts(storage, configWrites(storage, config))
    ? { ok: true }
    : { ok: false, message: CONFIG_WRITE_FAILED_TEXT };
}

export type ConfigOutcome = { ok: true; config: AppConfig; notice: string } | { ok: false; notice: string };

/** Saving the settings page's draft: the configuration to store, or the refusal notice. */
export function settingsToSave(draft: unknown, storage: KeyValueStorage | null = pageStorage()): ConfigOutcome {
  const config = migrateConfig(draft, storage);
  return config ? { ok: true, config, notice: SETTINGS_SAVED_TEXT } : { ok: false, notice: SETTINGS_REFUSED_TEXT };
}

/** Importing a settings file: the configuration for the draft (stored only when the user saves). */
export function settingsFromFile(value: unknown, storage: KeyValueStorage | null = pageStorage()): ConfigOutcome {
  const config = migrateConfig(value, storage);
  return config
    ? { ok: true, config, notice: SETTINGS_IMPORTED_TEXT }
    : { ok: false, notice: SETTINGS_FILE_REFUSED_TEXT };
}

/**
 * Start with Windows turned on from the onboarding tour, after the registration succeeded: the
 * configuration with the flag set, written at once. On failure the caller undoes the registration.
 */
export function storeLaunchAtLogin(
  storage: KeyValueStorage | null,
  current: AppConfig,
): { ok: true; config: AppConfig } | { ok: false; message: string } {
  const config = cloneJson(current);
  config.launchAtLogin = true;
  const outcome = writeConfig(storage, config);
  return outcome.ok ? { ok: true, config } : outcome;
}
