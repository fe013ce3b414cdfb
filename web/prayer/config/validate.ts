// The all-or-nothing check every reader of the settings applies, and the filled fields it puts in.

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
} from '../plain';
import { isValidTimeZone } from '../tz';
import {
  isBuiltInMethodId,
  notificationStylePreset,
  prayerIds,
  strictFinalBackgroundValues,
  type AppConfig,
  type NotificationStyle,
} from './model';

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

/** Whether a stored text holds settings that no reader can use (so they must not be overwritten unseen). */
export function isRefusedConfigText(text: string): boolean {
  if (text === '') return false;
  const parsed = parseJson(text);
  if (parsed === null) return false;
  return validateConfig(parsed) === undefined;
}
