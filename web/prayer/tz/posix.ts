// POSIX TZ rules ("EET-2EEST,M4.5.5/0,M10.5.4/24"), as TZif footers carry them for the years
// after the last listed transition. Offsets here are seconds east of UTC (POSIX writes west).
import { daysFromCivil } from './civil';

type DayRule =
  | { kind: 'julian1'; n: number } // Jn: 1..365, 29 February never counted
  | { kind: 'julian0'; n: number } // n: 0..365, 29 February counted
  | { kind: 'month'; month: number; week: number; weekday: number }; // Mm.w.d

interface Change {
  day: DayRule;
  /** local time of day of the change in seconds (may be negative or past 24 h) */
  time: number;
}

export interface PosixRule {
  std: number;
  dst: number;
  start: Change | null;
  end: Change | null;
  /** the year whose two changes are cached below */
  year: number;
  startUtc: number;
  endUtc: number;
}

const NAME = /^(?:<[^>]*>|[A-Za-z]{3,})/;
const TIME = /^([+-])?(\d{1,3})(?::(\d{1,2}))?(?::(\d{1,2}))?/;

function readTime(m: RegExpExecArray): number {
  const v = +m[2] * 3600 + (m[3] ? +m[3] * 60 : 0) + (m[4] ? +m[4] : 0);
  return m[1] === '-' ? -v : v;
}

function parseChange(text: string): Change | null {
  const [dayText, timeText] = text.split('/');
  let day: DayRule;
  let m: RegExpExecArray | null;
  if ((m = /^J(\d+)$/.exec(dayText))) day = { kind: 'julian1', n: +m[1] };
  else if ((m = /^(\d+)$/.exec(dayText))) day = { kind: 'julian0', n: +m[1] };
  else if ((m = /^M(\d+)\.(\d)\.(\d)$/.exec(dayText)))
    day = { kind: 'month', month: +m[1], week: +m[2], weekday: +m[3] };
  else return null;
  let time = 7200;
  if (timeText !== undefined) {
    const t = TIME.exec(timeText);
    if (!t || t[0] !== timeText) return null;
    time = readTime(t);
  }
  return { day, time };
}

const isLeap = (y: number) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

/** Parses a TZ footer; null when it is empty or not understood (the caller then keeps its last offset). */
export function parsePosixRule(text: string): PosixRule | null {
  let rest = text;
  const take = (re: RegExp) => {
    const m = re.exec(rest);
    if (m) rest = rest.slice(m[0].length);
    return m;
  };
  if (!take(NAME)) return null;
  const stdTime = take(TIME);
  if (!stdTime) return null;
  const std = 0 - readTime(stdTime);
  let dst = std;
  let start: Change | null = null;
  let end: Change | null = null;
  if (take(NAME)) {
    const dstTime = take(TIME);
    dst = dstTime ? 0 - readTime(dstTime) : std + 3600;
    const changes = take(/^,([^,]+),([^,]+)$/);
    // A DST name without rules means the US rules of old; zic never writes that any more.
    if (!changes) return null;
    start = parseChange(changes[1]);
    end = parseChange(changes[2]);
    if (!start || !end) return null;
  } else if (rest !== '') {
    return null;
  }
  return { std, dst, start, end, year: NaN, startUtc: 0, endUtc: 0 };
}

/** Days since the epoch of a change's date in `year`. */
function dayOf(rule: DayRule, year: number): number {
  const jan1 = daysFromCivil(year, 1, 1);
  switch (rule.kind) {
    case 'julian1':
      return jan1 + rule.n - 1 + (isLeap(year) && rule.n >= 60 ? 1 : 0);
    case 'julian0':
      return jan1 + rule.n;
    case 'month': {
      const first = daysFromCivil(year, rule.month, 1);
      const firstWeekday = (((first + 4) % 7) + 7) % 7;
      let d = first + ((rule.weekday - firstWeekday + 7) % 7) + 7 * (rule.week - 1);
      const next = daysFromCivil(year, rule.month + 1, 1);
      while (d >= next) d -= 7;
      return d;
    }
  }
}

/** The offset in seconds at instant `s` (seconds) under the rule. */
export function posixOffsetSeconds(rule: PosixRule, s: number): number {
  if (!rule.start || !rule.end) return rule.std;
  // The rule's year is the calendar year in local standard time.
  const year = new Date((s + rule.std) * 1000).getUTCFullYear();
  if (year !== rule.year) {
    rule.year = year;
    rule.startUtc = dayOf(rule.start.day, year) * 86400 + rule.start.time - rule.std;
    rule.endUtc = dayOf(rule.end.day, year) * 86400 + rule.end.time - rule.dst;
  }
  const inDst =
    rule.startUtc < rule.endUtc ? s >= rule.startUtc && s < rule.endUtc : !(s >= rule.endUtc && s < rule.startUtc);
  return inDst ? rule.dst : rule.std;
}
