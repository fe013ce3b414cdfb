// The export plan: which busy blocks a calendar export holds, computed from the saved settings only.
import { validateConfig } from '../../prayer/config/validate';
import { isPrayerId, prayerIds, type PrayerId } from '../../prayer/config/model';
import { addDaysToDateKey, dateKeyInZone, namesRealDate } from '../../prayer/dates';
import { plansForDateKey } from '../../prayer/plans';
import { CALENDAR_TEXTS } from './texts';

export const visibilityValues = Object.freeze(['default', 'private', 'public'] as const);
export const titleModeValues = Object.freeze(['prayer', 'busy', 'custom'] as const);
export type CalendarVisibility = (typeof visibilityValues)[number];
export type CalendarTitleMode = (typeof titleModeValues)[number];

export const MAX_EXPORT_DAYS = 90;
export const MAX_START_AHEAD_DAYS = 90;
export const MAX_CUSTOM_TITLE_UNITS = 80;
export const DEFAULT_EXPORT_DAYS = 7;

/** The card's form as read on every refresh and export. */
export interface CalendarExportOptions {
  startDate: string;
  prayers: readonly string[];
  includeWindDown: boolean;
  days?: number;
  visibility?: string;
  titleMode?: string;
  customTitle?: string;
}

export interface CalendarBlock {
  key: string;
  prayer: PrayerId;
  start: number;
  end: number;
}

export interface CalendarExportPlan {
  startDate: string;
  endDate: string;
  blocks: CalendarBlock[];
  timeZone: string;
  includeWindDown: boolean;
  days: number;
  visibility: CalendarVisibility;
  titleMode: CalendarTitleMode;
  customTitle: string;
}

const DATE_KEY_SHAPE = /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/;
// The Unicode White_Space set, the same the host's validator trims by (JavaScript's trim() differs:
// it keeps U+0085 and removes U+FEFF).
const EDGE_WHITE_SPACE =
  /^[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+|[\t\n\v\f\r \u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]+$/g;
// eslint-disable-next-line no-control-regex
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;

export function trimWhiteSpace(text: string): string {
  return text.replace(EDGE_WHITE_SPACE, '');
}

/**
 * Null when the privacy and the title mode are known values and a custom title (already trimmed) is
 * usable; otherwise the refusal text.
 */
export function checkTitleAndPrivacy(visibility: unknown, titleMode: unknown, customTitle: string): string | null {
  if (
    !(visibilityValues as readonly unknown[]).includes(visibility) ||
    !(titleModeValues as readonly unknown[]).includes(titleMode)
  ) {
    return CALENDAR_TEXTS.titleOrPrivacyInvalid;
  }
  if (
    titleMode === 'custom' &&
    (customTitle.length === 0 || customTitle.length > MAX_CUSTOM_TITLE_UNITS || CONTROL_CHARACTER.test(customTitle))
  ) {
    return CALENDAR_TEXTS.customTitleInvalid;
  }
  return null;
}

/** True for the date key of a real date from today up to today plus 90 days. */
export function isChoosableStart(start: unknown, today: string): start is string {
  return (
    typeof start === 'string' &&
    DATE_KEY_SHAPE.test(start) &&
    namesRealDate(start) &&
    start >= today &&
    start <= addDaysToDateKey(today, MAX_START_AHEAD_DAYS)
  );
}

/** The plan of an export; throws an Error whose message is the card's text for the first bad input. */
export function buildCalendarExportPlan(
  savedConfig: unknown,
  now: number,
  options: CalendarExportOptions,
): CalendarExportPlan {
  const config = validateConfig(savedConfig);
  if (!config || typeof now !== 'number' || !Number.isFinite(now)) throw new Error(CALENDAR_TEXTS.settingsInvalid);

  const days = options.days === undefined ? DEFAULT_EXPORT_DAYS : options.days;
  const visibility = options.visibility === undefined ? 'default' : options.visibility;
  const titleMode = options.titleMode === undefined ? 'prayer' : options.titleMode;
  const customTitle = trimWhiteSpace(typeof options.customTitle === 'string' ? options.customTitle : '');

  if (typeof days !== 'number' || !Number.isInteger(days) || days < 1 || days > MAX_EXPORT_DAYS) {
    throw new Error(CALENDAR_TEXTS.daysInvalid);
  }
  const refusal = checkTitleAndPrivacy(visibility, titleMode, customTitle);
  if (refusal !== null) throw new Error(refusal);

  const today = dateKeyInZone(now, config.timeZone);
  const start = options.startDate;
  if (!isChoosableStart(start, today)) throw new Error(CALENDAR_TEXTS.startInvalid);

  if (!Array.isArray(options.prayers) || options.prayers.length === 0 || !options.prayers.every(isPrayerId)) {
    throw new Error(CALENDAR_TEXTS.noPrayer);
  }
  const chosen = prayerIds.filter((id) => options.prayers.includes(id));

  const blocks: CalendarBlock[] = [];
  for (let day = 0; day < days; day += 1) {
    const plans = plansForDateKey(addDaysToDateKey(start, day), config);
    for (const prayer of chosen) {
      const plan = plans.find((p) => p.prayer === prayer);
      if (!plan) throw new Error(CALENDAR_TEXTS.timesMissing);
      const blockStart = options.includeWindDown ? plan.windDownAt : plan.stopWorkAt;
      const blockEnd = plan.availableAgainAt;
      if (!Number.isFinite(blockStart) || !Number.isFinite(blockEnd) || !(blockEnd > blockStart)) {
        throw new Error(CALENDAR_TEXTS.blockInvalid);
      }
      if (blockEnd > now) blocks.push({ key: plan.key, prayer, start: blockStart, end: blockEnd });
    }
  }
  // Array.prototype.sort is stable: equal starts keep their order of day, then prayer.
  blocks.sort((a, b) => a.start - b.start);

  return {
    startDate: start,
    endDate: addDaysToDateKey(start, days - 1),
    blocks,
    timeZone: config.timeZone,
    includeWindDown: options.includeWindDown === true,
    days,
    visibility: visibility as CalendarVisibility,
    titleMode: titleMode as CalendarTitleMode,
    customTitle,
  };
}
