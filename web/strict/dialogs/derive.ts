// What the record and review dialogs derive from their inputs.
import type { DayPlan } from '../../prayer/plans';
import type { PrayerRecord, RecordPlace, RecordTiming } from '../../prayer/records';

export type DetailName = 'caughtTakbir' | 'firstRow' | 'adhkar' | 'sunnah';
export const detailNames: readonly DetailName[] = Object.freeze(['caughtTakbir', 'firstRow', 'adhkar', 'sunnah']);
/** Details that only a prayer at the mosque can have. */
export const mosqueOnlyDetails: readonly DetailName[] = Object.freeze(['caughtTakbir', 'firstRow']);

export type RecordDetailsState = Partial<Record<DetailName, boolean>>;

export interface RecordFormState {
  place: RecordPlace;
  timing: RecordTiming | string;
  details: RecordDetailsState;
}

/** The form as it opens: the entry's booleans, timing and place, else the defaults. */
export function initialRecordForm(
  entry: PrayerRecord | null | undefined,
  initialPlace: RecordPlace,
  missed: boolean,
): RecordFormState {
  const details: RecordDetailsState = {};
  for (const name of detailNames) {
    const value = entry?.[name];
    if (typeof value === 'boolean') details[name] = value;
  }
  return {
    place: entry?.place ?? initialPlace,
    timing: entry?.timing ?? (missed ? 'makeup' : 'on-time'),
    details,
  };
}

/** Whether the timing select shows: a make-up prayer, an entry with a timing, or a prayer whose time has ended. */
export function showsTiming(
  plan: Pick<DayPlan, 'endsAt'>,
  entry: PrayerRecord | null | undefined,
  missed: boolean,
  now: number,
): boolean {
  return missed || entry?.timing !== undefined || (plan.endsAt !== undefined && now >= plan.endsAt);
}

/** The date at 12:00 UTC of the key, formatted in UTC with the ar-EG locale. */
function formatDateKey(dateKey: string, options: Intl.DateTimeFormatOptions): string {
  const at = Date.parse(`${dateKey}T12:00:00Z`);
  if (!Number.isFinite(at)) return dateKey;
  return new Intl.DateTimeFormat('ar-EG', { ...options, timeZone: 'UTC' }).format(at);
}

export function reviewDateText(dateKey: string): string {
  return formatDateKey(dateKey, { day: 'numeric', month: 'long' });
}

export function recordDateText(dateKey: string): string {
  return formatDateKey(dateKey, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
}
