import { describe, expect, it } from 'vitest';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import {
  buildCalendarText,
  calendarEventTitle,
  escapeCalendarText,
  foldCalendarLine,
  formatUtcStamp,
  MAX_PHYSICAL_LINE_BYTES,
  UID_SUFFIX,
} from './ics';
import { buildCalendarExportPlan, type CalendarExportPlan } from './plan';

const encoder = new TextEncoder();
const bytes = (text: string) => encoder.encode(text).length;
const NOW = Date.UTC(2025, 2, 1, 0, 0, 0); // 02:00 in Cairo, before any block of the day
const ID = '0b6f3c1e-5a7d-4c39-9e2a-1f0d8b7c6a55';

function plan(overrides: Partial<CalendarExportPlan> = {}): CalendarExportPlan {
  return {
    ...buildCalendarExportPlan(copyOfDefaultConfig(), NOW, {
      startDate: '2025-03-01',
      prayers: ['fajr', 'maghrib'],
      includeWindDown: false,
      days: 2,
    }),
    ...overrides,
  };
}

/** The content lines of a text: physical lines cut at CR LF, folds undone. */
function contentLines(text: string): string[] {
  return text.replace(/\r\n /g, '').split('\r\n');
}

describe('formatUtcStamp', () => {
  it.each([
    [Date.UTC(2025, 2, 1, 3, 4, 5), '20250301T030405Z'],
    [Date.UTC(2025, 2, 1, 3, 4, 5, 999), '20250301T030405Z'],
    [Date.UTC(1999, 11, 31, 23, 59, 59, 500), '19991231T235959Z'],
    [0, '19700101T000000Z'],
    [-1, '19691231T235959Z'],
  ])('%d is %s (milliseconds dropped)', (instant, stamp) => {
    expect(formatUtcStamp(instant)).toBe(stamp);
  });

  it.each([NaN, Infinity, -Infinity, 9e15, Date.UTC(10000, 0, 1), '1' as unknown as number])(
    'refuses %s',
    (instant) => {
      expect(() => formatUtcStamp(instant)).toThrow('التاريخ غير صالح.');
    },
  );
});

describe('escapeCalendarText', () => {
  it.each([
    ['plain', 'plain'],
    ['a,b;c', 'a\\,b\\;c'],
    ['back\\slash', 'back\\\\slash'],
    ['\\,', '\\\\\\,'],
    ['one\r\ntwo\rthree\nfour', 'one\\ntwo\\nthree\\nfour'],
    ['\n\r', '\\n\\n'],
    ['time: 12:30', 'time: 12:30'],
  ])('%j', (text, escaped) => {
    expect(escapeCalendarText(text)).toBe(escaped);
  });
});

describe('foldCalendarLine', () => {
  it.each([
    ['short ASCII', 'SUMMARY:x'],
    ['75 bytes', 'X'.repeat(75)],
    ['76 bytes', 'X'.repeat(76)],
    ['long ASCII', 'X-WR-CALNAME:' + 'a'.repeat(400)],
    ['Arabic', 'SUMMARY:' + 'صلاة الفجر '.repeat(30)],
    ['four-byte characters', 'SUMMARY:' + '🕌'.repeat(60)],
    ['mixed widths', 'SUMMARY:' + 'aص🕌€'.repeat(40)],
  ])('%s: physical lines within 75 bytes, no character cut, unfolds to the line', (_, line) => {
    const folded = foldCalendarLine(line);
    const physical = folded.split('\r\n');
    for (const [i, piece] of physical.entries()) {
      expect(bytes(piece)).toBeLessThanOrEqual(MAX_PHYSICAL_LINE_BYTES);
      if (i > 0) expect(piece.startsWith(' ')).toBe(true);
      expect(piece).not.toMatch(/[\uD800-\uDBFF]$/); // no surrogate pair split across lines
    }
    expect(folded.replace(/\r\n /g, '')).toBe(line);
    // Folding is greedy: a line is only ended when the next character would not fit.
    for (let i = 0; i + 1 < physical.length; i += 1) {
      const next = [...physical[i + 1].slice(1)][0];
      expect(bytes(physical[i]) + bytes(next)).toBeGreaterThan(MAX_PHYSICAL_LINE_BYTES);
    }
  });

  it('leaves a line of 75 bytes whole and folds the 76th', () => {
    expect(foldCalendarLine('X'.repeat(75))).toBe('X'.repeat(75));
    expect(foldCalendarLine('X'.repeat(76))).toBe('X'.repeat(75) + '\r\n X');
  });
});

describe('calendarEventTitle', () => {
  it.each([
    ['prayer', '', 'fajr', 'صلاة الفجر'],
    ['prayer', '', 'isha', 'صلاة العشاء'],
    ['busy', '', 'asr', 'Busy'],
    ['custom', 'وقت غير متاح', 'dhuhr', 'وقت غير متاح'],
  ] as const)('%s', (titleMode, customTitle, prayer, title) => {
    expect(calendarEventTitle({ titleMode, customTitle }, prayer)).toBe(title);
  });
});

describe('buildCalendarText', () => {
  it('writes the profile in order, with CR LF after every line', () => {
    const p = plan();
    const text = buildCalendarText(p, ID, NOW + 1234);
    expect(text.endsWith('END:VCALENDAR\r\n')).toBe(true);
    expect(text).not.toMatch(/\r(?!\n)|(?<!\r)\n/);
    const lines = contentLines(text);
    expect(lines.slice(0, 6)).toEqual([
      'BEGIN:VCALENDAR',
      'VERSION:2.0',
      'PRODID:-//Salvek//Prayer Calendar//AR',
      'CALSCALE:GREGORIAN',
      'X-WR-CALNAME:مواعيد الصلاة',
      'X-WR-TIMEZONE:Africa/Cairo',
    ]);
    const first = p.blocks[0];
    expect(lines.slice(6, 17)).toEqual([
      'BEGIN:VEVENT',
      `UID:${ID}-2025-03-01-fajr@${UID_SUFFIX}`,
      'DTSTAMP:20250301T000001Z',
      `DTSTART:${formatUtcStamp(first.start)}`,
      `DTEND:${formatUtcStamp(first.end)}`,
      'SUMMARY:صلاة الفجر',
      'TRANSP:OPAQUE',
      'STATUS:CONFIRMED',
      'X-MICROSOFT-CDO-BUSYSTATUS:BUSY',
      'X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY',
      'END:VEVENT',
    ]);
    expect(lines.filter((l) => l === 'BEGIN:VEVENT')).toHaveLength(4);
    expect(new Set(lines.filter((l) => l.startsWith('DTSTAMP:')))).toEqual(new Set(['DTSTAMP:20250301T000001Z']));
    expect(lines.at(-2)).toBe('END:VCALENDAR');
    expect(lines.at(-1)).toBe('');
  });

  it.each([
    ['default', null],
    ['private', 'CLASS:PRIVATE'],
    ['public', 'CLASS:PUBLIC'],
  ] as const)('visibility %s', (visibility, classLine) => {
    const lines = contentLines(buildCalendarText(plan({ visibility }), ID, NOW));
    const classes = lines.filter((l) => l.startsWith('CLASS:'));
    expect(classes).toEqual(classLine ? Array(4).fill(classLine) : []);
    if (classLine) expect(lines[lines.indexOf('STATUS:CONFIRMED') + 1]).toBe(classLine);
  });

  it('names the calendar by the title mode and escapes the custom title', () => {
    const busy = contentLines(buildCalendarText(plan({ titleMode: 'busy' }), ID, NOW));
    expect(busy).toContain('X-WR-CALNAME:الأوقات المحجوزة');
    expect(busy.filter((l) => l.startsWith('SUMMARY:'))).toEqual(Array(4).fill('SUMMARY:Busy'));

    const commas = ','.repeat(80);
    const custom = buildCalendarText(plan({ titleMode: 'custom', customTitle: commas }), ID, NOW);
    const summary = contentLines(custom).find((l) => l.startsWith('SUMMARY:'))!;
    expect(summary).toBe('SUMMARY:' + '\\,'.repeat(80));
    expect([...summary.slice('SUMMARY:'.length)]).toHaveLength(160);
    expect(contentLines(custom)).toContain('X-WR-CALNAME:الأوقات المحجوزة');
  });

  it('gives the same UIDs for the same dates and prayers across exports', () => {
    const uids = (text: string) => contentLines(text).filter((l) => l.startsWith('UID:'));
    expect(uids(buildCalendarText(plan(), ID, NOW))).toEqual(uids(buildCalendarText(plan(), ID, NOW + 3_600_000)));
  });

  it.each([
    ['an empty id', '', 'تعذر تجهيز معرّف ملف التقويم.'],
    ['an id with a dot', 'a.b', 'تعذر تجهيز معرّف ملف التقويم.'],
    ['an id of 81 characters', 'a'.repeat(81), 'تعذر تجهيز معرّف ملف التقويم.'],
    ['a non-ASCII id', 'معرف', 'تعذر تجهيز معرّف ملف التقويم.'],
  ])('refuses %s', (_, id, message) => {
    expect(() => buildCalendarText(plan(), id, NOW)).toThrow(message);
  });

  it('accepts an id of 80 letters, digits and hyphens', () => {
    expect(() => buildCalendarText(plan(), 'A-9'.repeat(26) + 'zz', NOW)).not.toThrow();
  });

  it.each<[string, Partial<CalendarExportPlan>, string]>([
    ['an unknown visibility', { visibility: 'secret' as never }, 'راجع عنوان الموعد وخصوصيته.'],
    ['an unknown title mode', { titleMode: 'all' as never }, 'راجع عنوان الموعد وخصوصيته.'],
    ['an empty custom title', { titleMode: 'custom', customTitle: '' }, 'راجع عنوان الموعد وخصوصيته.'],
    ['a custom title with a line break', { titleMode: 'custom', customTitle: 'a\nb' }, 'راجع عنوان الموعد وخصوصيته.'],
    [
      'a block key of another shape',
      { blocks: [{ key: '2025-3-01:fajr', prayer: 'fajr', start: 1, end: 2 }] },
      'موعد الصلاة غير صالح.',
    ],
    [
      'a block of an unknown prayer',
      { blocks: [{ key: '2025-03-01:duha', prayer: 'duha' as never, start: 1, end: 2 }] },
      'موعد الصلاة غير صالح.',
    ],
    [
      'a block that ends at its start',
      { blocks: [{ key: '2025-03-01:fajr', prayer: 'fajr', start: 2, end: 2 }] },
      'موعد الصلاة غير صالح.',
    ],
    [
      'a block without finite instants',
      { blocks: [{ key: '2025-03-01:fajr', prayer: 'fajr', start: NaN, end: 2 }] },
      'موعد الصلاة غير صالح.',
    ],
  ])('refuses %s', (_, overrides, message) => {
    expect(() => buildCalendarText(plan(overrides), ID, NOW)).toThrow(message);
  });

  it('refuses an export instant that is not a finite number', () => {
    expect(() => buildCalendarText(plan(), ID, NaN)).toThrow('التاريخ غير صالح.');
  });
});
