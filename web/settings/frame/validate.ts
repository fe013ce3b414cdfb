// The settings draft's field checks. The draft may hold anything an edit left in it (NaN for an
// emptied number box, a blank name, a value out of range); each check names the field it failed by
// its field key, so the page can put the message under that field's box.
import { prayerIds } from '../../prayer/config/model';
import { validateConfig } from '../../prayer/config/validate';
import { isJsonObject, isReal, isNonBlankText, own, present } from '../../prayer/plain';
import { isValidTimeZone } from '../../prayer/tz';
import { CITY_REQUIRED_TEXT, FORM_INVALID_TEXT, MOSQUE_NAME_REQUIRED_TEXT, TIME_ZONE_INVALID_TEXT } from './texts';

/** Field key to message: a top-level key, "mosqueId:property", "mosqueId:iqamah:prayer", "simpleJourney:x" or "form". */
export type SettingsFieldErrors = Record<string, string>;

export function rangeMessage(low: number, high: number): string {
  return `أدخل قيمة من ${String(low)} إلى ${String(high)}.`;
}

/** The draft's failures, in check order; empty when the draft may be saved. */
export function validateSettingsDraft(draft: unknown): SettingsFieldErrors {
  const errors: SettingsFieldErrors = {};
  const value = isJsonObject(draft) ? draft : {};
  const range = (key: string, field: unknown, low: number, high: number) => {
    if (!isReal(field, low, high)) errors[key] = rangeMessage(low, high);
  };
  if (!isNonBlankText(own(value, 'city'))) errors.city = CITY_REQUIRED_TEXT;
  range('latitude', own(value, 'latitude'), -89, 89);
  range('longitude', own(value, 'longitude'), -180, 180);
  if (!isValidTimeZone(own(value, 'timeZone'))) errors.timeZone = TIME_ZONE_INVALID_TEXT;
  for (const key of ['lead', 'windDown', 'early']) range(key, own(value, key), 0, 120);
  range('snooze', own(value, 'snooze'), 1, 10);
  range('maxSnoozes', own(value, 'maxSnoozes'), 0, 10);
  const simple = own(value, 'simpleJourney');
  if (present(value, 'simpleJourney')) {
    const journey = isJsonObject(simple) ? simple : {};
    range('simpleJourney:prepare', own(journey, 'prepare'), 0, 120);
    range('simpleJourney:travel', own(journey, 'travel'), 0, 120);
  }
  const mosques = own(value, 'mosques');
  for (const mosque of Array.isArray(mosques) ? mosques : []) {
    if (!isJsonObject(mosque)) continue;
    const id = String(own(mosque, 'id'));
    if (present(mosque, 'journeyMinutes')) range(`${id}:journeyMinutes`, own(mosque, 'journeyMinutes'), 0, 240);
    if (!isNonBlankText(own(mosque, 'name'))) errors[`${id}:name`] = MOSQUE_NAME_REQUIRED_TEXT;
    for (const key of ['prepare', 'travel', 'returnMinutes', 'congregation']) {
      range(`${id}:${key}`, own(mosque, key), 0, 120);
    }
    const iqamah = own(mosque, 'iqamah');
    for (const prayer of prayerIds) {
      range(`${id}:iqamah:${prayer}`, isJsonObject(iqamah) ? own(iqamah, prayer) : undefined, 0, 90);
    }
  }
  if (Object.keys(errors).length === 0 && !validateConfig(draft)) errors.form = FORM_INVALID_TEXT;
  return errors;
}
