// The iCalendar text of a prayer-calendar export, in the host's narrow profile: one VCALENDAR of busy
// VEVENTs in UTC, CR LF line ends, escaped texts and lines folded at 75 bytes, never inside a character.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { isPrayerId, prayerIds, type PrayerId } from '../../prayer/config/model';
import { CALENDAR_TEXTS } from './texts';
import { checkTitleAndPrivacy, trimWhiteSpace, type CalendarExportPlan } from './plan';

export const PRODUCER_ID = '-//Salvek//Prayer Calendar//AR';
/** The domain-style tail of every UID: ours, under the reserved top-level name ".invalid" (no host). */
export const UID_SUFFIX = 'calendar.salvek.invalid';
export const MAX_PHYSICAL_LINE_BYTES = 75;

const CRLF = '\r\n';
const EXPORT_ID_SHAPE = /^[A-Za-z0-9-]{1,80}$/;

/** ASCII letters, digits and hyphens, 1 to 80 of them. */
export function isExportId(value: unknown): value is string {
  return typeof value === 'string' && EXPORT_ID_SHAPE.test(value);
}
const BLOCK_KEY_SHAPE = new RegExp(`^[0-9]{4}-[0-9]{2}-[0-9]{2}:(${prayerIds.join('|')})$`);

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0');
}

/** YYYYMMDDTHHMMSSZ of the instant in UTC; the milliseconds are dropped, not rounded. */
export function formatUtcStamp(instant: number): string {
  if (typeof instant !== 'number' || !Number.isFinite(instant)) throw new Error(CALENDAR_TEXTS.instantInvalid);
  const date = new Date(instant);
  const year = date.getUTCFullYear();
  // Outside the Date range, or a year the stamp's four digits cannot hold.
  if (Number.isNaN(year) || year < 0 || year > 9999) throw new Error(CALENDAR_TEXTS.instantInvalid);
  return (
    pad(year, 4) +
    pad(date.getUTCMonth() + 1, 2) +
    pad(date.getUTCDate(), 2) +
    'T' +
    pad(date.getUTCHours(), 2) +
    pad(date.getUTCMinutes(), 2) +
    pad(date.getUTCSeconds(), 2) +
    'Z'
  );
}

/** Backslashes doubled, then each line break (CR LF, CR or LF) as \n, then ";" and "," escaped. */
export function escapeCalendarText(text: string): string {
  return text
    .replace(/\\/g, '\\\\')
    .replace(/\r\n|\r|\n/g, '\\n')
    .replace(/;/g, '\\;')
    .replace(/,/g, '\\,');
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  // A lone surrogate is encoded as U+FFFD, three bytes.
  if (codePoint < 0x10000) return 3;
  return 4;
}

/** One content line as physical lines of at most 75 bytes, joined with CR LF and a leading space. */
export function foldCalendarLine(line: string): string {
  let out = '';
  let count = 0;
  for (const character of line) {
    const length = utf8Length(character.codePointAt(0) as number);
    if (count + length > MAX_PHYSICAL_LINE_BYTES) {
      out += CRLF + ' ';
      count = 1;
    }
    out += character;
    count += length;
  }
  return out;
}

/** The title of every event of the plan for one prayer. */
export function calendarEventTitle(
  plan: Pick<CalendarExportPlan, 'titleMode' | 'customTitle'>,
  prayer: PrayerId,
): string {
  if (plan.titleMode === 'busy') return CALENDAR_TEXTS.busyTitle;
  if (plan.titleMode === 'custom') return trimWhiteSpace(plan.customTitle);
  return CALENDAR_TEXTS.prayerTitlePrefix + arabicPrayerNames[prayer];
}

/** The whole calendar text of a plan; throws one of the builder's texts on a bad input. */
export function buildCalendarText(plan: CalendarExportPlan, exportId: string, now: number): string {
  if (!isExportId(exportId)) throw new Error(CALENDAR_TEXTS.exportIdInvalid);
  if (checkTitleAndPrivacy(plan.visibility, plan.titleMode, trimWhiteSpace(String(plan.customTitle))) !== null) {
    throw new Error(CALENDAR_TEXTS.titleOrPrivacyInvalid);
  }
  const stamp = formatUtcStamp(now);
  const lines = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    `PRODID:${PRODUCER_ID}`,
    'CALSCALE:GREGORIAN',
    `X-WR-CALNAME:${escapeCalendarText(plan.titleMode === 'prayer' ? CALENDAR_TEXTS.calendarNamePrayer : CALENDAR_TEXTS.calendarNameBusy)}`,
    `X-WR-TIMEZONE:${escapeCalendarText(plan.timeZone)}`,
  ];
  for (const block of plan.blocks) {
    if (
      typeof block.key !== 'string' ||
      !BLOCK_KEY_SHAPE.test(block.key) ||
      !isPrayerId(block.prayer) ||
      !(block.end > block.start)
    ) {
      throw new Error(CALENDAR_TEXTS.blockKeyInvalid);
    }
    lines.push(
      'BEGIN:VEVENT',
      `UID:${exportId}-${block.key.replace(':', '-')}@${UID_SUFFIX}`,
      `DTSTAMP:${stamp}`,
      `DTSTART:${formatUtcStamp(block.start)}`,
      `DTEND:${formatUtcStamp(block.end)}`,
      `SUMMARY:${escapeCalendarText(calendarEventTitle(plan, block.prayer))}`,
      'TRANSP:OPAQUE',
      'STATUS:CONFIRMED',
    );
    if (plan.visibility !== 'default') lines.push(`CLASS:${plan.visibility === 'private' ? 'PRIVATE' : 'PUBLIC'}`);
    lines.push('X-MICROSOFT-CDO-BUSYSTATUS:BUSY', 'X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY', 'END:VEVENT');
  }
  lines.push('END:VCALENDAR');
  return lines.map(foldCalendarLine).join(CRLF) + CRLF;
}
