// Encouraging reminder texts with their card themes, and the two time-of-day formatters.
import { minuteOfDayInZone } from './dates';

export type ReminderGroup = 'early' | 'prepare' | 'leave' | 'snoozed';

export const reminderTexts: Readonly<Record<ReminderGroup, readonly string[]>> = Object.freeze({
  early: Object.freeze([
    'احفظ نقطة ترجع لها، وجهّز نفسك للوضوء والخروج.',
    'اكتب آخر خطوة في شغلك؛ اقترب وقت الاستعداد للمسجد.',
    'اترك ملفاتك محفوظة، وخذ مساحة هادئة للانتقال للصلاة.',
    'رتّب ما في يدك الآن، علشان تقوم من غير استعجال.',
  ]),
  prepare: Object.freeze([
    'حان وقت القيام والوضوء؛ خطوتك التالية تبدأ الآن.',
    'اترك الشاشة عند نقطة محفوظة واستعد للذهاب للمسجد.',
    'ابدأ الاستعداد الآن لتترك وقتًا كافيًا للطريق.',
    'خذ خطوتك للوضوء، وخلّي وقت الطريق حاضرًا في بالك.',
  ]),
  leave: Object.freeze([
    'وقت المغادرة اقترب؛ راجع آخر موعد للحاق بالإقامة.',
    'انتهى وقت الاستعداد؛ خذ طريقك للمسجد بهدوء.',
    'الخطوة التالية هي الخروج؛ الوقت المتبقي ظاهر أمامك.',
    'تحرّك للمسجد الآن، وراجع وقت الإقامة التقديري.',
  ]),
  snoozed: Object.freeze([
    'رجع التذكير بعد التأجيل؛ حان وقت مراجعة خطوتك التالية.',
    'خلص وقت التأجيل؛ احفظ ما في يدك وابدأ الاستعداد.',
    'التذكير رجع لك؛ راجع وقت المغادرة قبل تأجيل جديد.',
    'بعد التأجيل، خد الخطوة التالية الآن مع مراعاة آخر وقت للاستعداد.',
  ]),
});

/** The card background picked with a text; written as decimal text into `data-surface-variant`. */
export type ReminderCardTheme = 0 | 1 | 2;

export interface ReminderText {
  text: string;
  theme: ReminderCardTheme;
}

export interface ReminderTextOptions {
  varyMessages?: boolean;
  varyBackgrounds?: boolean;
}

function reminderGroup(phase: string, count: number): ReminderGroup {
  if (count > 0) return 'snoozed';
  if (phase === 'free' || phase === 'wind-down') return 'early';
  if (phase === 'prepare') return 'prepare';
  return 'leave';
}

/**
 * A text and card theme that depend only on the key, the phase and the snooze count, so every
 * window and every re-render shows the same choice without stored state.
 */
export function pickReminderText(key: string, phase: string, count: number, config: ReminderTextOptions): ReminderText {
  let sum = count;
  // charCodeAt gives UTF-16 units, so a character outside the basic plane adds its first unit
  // here and its second on the next index; count only the first of a surrogate pair.
  for (let i = 0; i < key.length; i += 1) {
    const unit = key.charCodeAt(i);
    sum += unit;
    if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < key.length) {
      const next = key.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i += 1;
    }
  }
  const group = reminderTexts[reminderGroup(phase, count)];
  const vary = config.varyMessages !== false;
  const text = vary ? group[sum % group.length] : group[0];
  const theme = (config.varyBackgrounds !== false ? sum % 3 : 0) as ReminderCardTheme;
  return { text, theme };
}

function twoDigits(value: number): string {
  return value < 10 ? `0${value}` : String(value);
}

// First-strong and pop isolates: the time with its day half is one right-to-left unit wherever it
// stands, in a left-to-right box or between figures and Latin words, and reads figures first.
const ISOLATE_START = '\u2068';
const ISOLATE_END = '\u2069';

/**
 * Minutes after midnight in the 24-hour form ("24h") or the 12-hour form with the Arabic day halves,
 * the latter isolated so that it reads in order inside any text.
 */
export function formatMinuteOfDay(minutes: number, format: string | undefined): string {
  const hours = Math.floor(minutes / 60);
  const minuteText = twoDigits(((minutes % 60) + 60) % 60);
  if (format === '24h') return `${twoDigits(hours)}:${minuteText}`;
  const h = ((hours % 24) + 24) % 24;
  const shown = h % 12 === 0 ? 12 : h % 12;
  return `${ISOLATE_START}${shown}:${minuteText} ${h < 12 ? 'صباحًا' : 'مساءً'}${ISOLATE_END}`;
}

export interface TimeFormatOptions {
  timeZone: string;
  timeFormat?: string;
}

/** The instant's time of day in the configured zone (never the computer's own zone). */
export function formatTimeOfDay(instant: number, config: TimeFormatOptions): string {
  return formatMinuteOfDay(minuteOfDayInZone(instant, config.timeZone), config.timeFormat);
}
