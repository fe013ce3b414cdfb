// The writer's text read back by an independent iCalendar parser, and the golden file that the host's
// validator checks in its own tests (tests/native/fixtures/calendar). UPDATE_CALENDAR_FIXTURE=1 writes
// the golden file anew after a deliberate change of the writer.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import ICAL from 'ical.js';
import { describe, expect, it } from 'vitest';
import { copyOfDefaultConfig, prayerIds } from '../../prayer/config/model';
import { buildCalendarText } from './ics';
import { buildCalendarExportPlan, type CalendarExportPlan } from './plan';

const GOLDEN = fileURLToPath(new URL('../../../tests/native/fixtures/calendar/ninety-days.ics', import.meta.url));
const NOW = Date.UTC(2025, 2, 1, 0, 0, 0);
const ID = '0b6f3c1e-5a7d-4c39-9e2a-1f0d8b7c6a55';

function ninetyDays(overrides: Partial<Parameters<typeof buildCalendarExportPlan>[2]> = {}): CalendarExportPlan {
  return buildCalendarExportPlan(copyOfDefaultConfig(), NOW, {
    startDate: '2025-03-01',
    prayers: [...prayerIds],
    includeWindDown: true,
    days: 90,
    visibility: 'private',
    ...overrides,
  });
}

function readBack(text: string) {
  const calendar = new ICAL.Component(ICAL.parse(text));
  return {
    calendar,
    events: calendar.getAllSubcomponents('vevent').map((event) => ({
      uid: event.getFirstPropertyValue('uid'),
      start: (event.getFirstPropertyValue('dtstart') as ICAL.Time).toJSDate().getTime(),
      end: (event.getFirstPropertyValue('dtend') as ICAL.Time).toJSDate().getTime(),
      utc: (event.getFirstPropertyValue('dtstart') as ICAL.Time).zone === ICAL.Timezone.utcTimezone,
      summary: event.getFirstPropertyValue('summary'),
      transp: event.getFirstPropertyValue('transp'),
      status: event.getFirstPropertyValue('status'),
      busy: event.getFirstPropertyValue('x-microsoft-cdo-busystatus'),
      klass: event.getFirstPropertyValue('class'),
    })),
  };
}

describe('an independent parser reads every block back', () => {
  it('90 days of five prayers', () => {
    const plan = ninetyDays();
    expect(plan.blocks).toHaveLength(450);
    const { calendar, events } = readBack(buildCalendarText(plan, ID, NOW));
    expect(calendar.getFirstPropertyValue('prodid')).toBe('-//Salvek//Prayer Calendar//AR');
    expect(calendar.getFirstPropertyValue('x-wr-calname')).toBe('مواعيد الصلاة');
    expect(events).toEqual(
      plan.blocks.map((block) => ({
        uid: `${ID}-${block.key.replace(':', '-')}@calendar.salvek.invalid`,
        // The stamps carry whole seconds.
        start: Math.floor(block.start / 1000) * 1000,
        end: Math.floor(block.end / 1000) * 1000,
        utc: true,
        summary: `صلاة ${{ fajr: 'الفجر', dhuhr: 'الظهر', asr: 'العصر', maghrib: 'المغرب', isha: 'العشاء' }[block.prayer]}`,
        transp: 'OPAQUE',
        status: 'CONFIRMED',
        busy: 'BUSY',
        klass: 'PRIVATE',
      })),
    );
  });

  it('a custom title with every escaped character and folded lines comes back as typed', () => {
    const title = 'وقت، غير متاح; مشغول, جدًا \\ ' + 'ص'.repeat(40);
    const plan = ninetyDays({ days: 2, titleMode: 'custom', customTitle: title, visibility: 'default' });
    const text = buildCalendarText(plan, ID, NOW);
    expect(text).toMatch(/\r\n /); // the title is long enough to be folded
    const { calendar, events } = readBack(text);
    expect(calendar.getFirstPropertyValue('x-wr-calname')).toBe('الأوقات المحجوزة');
    expect(events.map((e) => e.summary)).toEqual(Array(10).fill(title));
    expect(events.every((e) => e.klass === null)).toBe(true);
  });
});

it('the golden file for the host is what the writer produces', () => {
  const text = buildCalendarText(ninetyDays(), ID, NOW);
  if (process.env.UPDATE_CALENDAR_FIXTURE === '1') writeFileSync(GOLDEN, text);
  expect(readFileSync(GOLDEN, 'utf8')).toBe(text);
});
