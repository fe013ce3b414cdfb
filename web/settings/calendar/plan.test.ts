import { describe, expect, it } from 'vitest';
import { type AppConfig, copyOfDefaultConfig, prayerIds } from '../../prayer/config/model';
import { addDaysToDateKey } from '../../prayer/dates';
import { plansForDateKey } from '../../prayer/plans';
import { buildCalendarExportPlan, trimWhiteSpace, type CalendarExportOptions } from './plan';

// 2025-03-01 at 02:00 in Cairo (UTC+2): before every prayer of the day.
const NOW = Date.UTC(2025, 2, 1, 0, 0, 0);
const TODAY = '2025-03-01';

function options(overrides: Partial<CalendarExportOptions> = {}): CalendarExportOptions {
  return { startDate: TODAY, prayers: [...prayerIds], includeWindDown: false, ...overrides };
}

function config(overrides: Partial<AppConfig> = {}): AppConfig {
  return { ...copyOfDefaultConfig(), ...overrides };
}

describe('buildCalendarExportPlan', () => {
  it('defaults to seven days, default privacy and prayer titles, and ends on start + days - 1', () => {
    const plan = buildCalendarExportPlan(config(), NOW, options());
    expect(plan).toMatchObject({
      startDate: TODAY,
      endDate: '2025-03-07',
      days: 7,
      visibility: 'default',
      titleMode: 'prayer',
      customTitle: '',
      timeZone: 'Africa/Cairo',
      includeWindDown: false,
    });
    expect(plan.blocks).toHaveLength(35);
  });

  it('makes one block per day and prayer, from stop-work (or wind-down) to available-again', () => {
    const plans = plansForDateKey(TODAY, config());
    const plain = buildCalendarExportPlan(config(), NOW, options({ days: 1 }));
    const wide = buildCalendarExportPlan(config(), NOW, options({ days: 1, includeWindDown: true }));
    expect(plain.blocks).toEqual(
      plans.map((p) => ({ key: p.key, prayer: p.prayer, start: p.stopWorkAt, end: p.availableAgainAt })),
    );
    expect(wide.blocks.map((b) => b.start)).toEqual(plans.map((p) => p.windDownAt));
    expect(wide.includeWindDown).toBe(true);
  });

  it('orders blocks by their start whatever the order of the chosen prayers', () => {
    const plan = buildCalendarExportPlan(config(), NOW, options({ days: 3, prayers: ['isha', 'fajr', 'asr'] }));
    const starts = plan.blocks.map((b) => b.start);
    expect(starts).toEqual([...starts].sort((a, b) => a - b));
    expect(plan.blocks.slice(0, 3).map((b) => b.prayer)).toEqual(['fajr', 'asr', 'isha']);
  });

  it('leaves out blocks that are already over', () => {
    const [fajr, dhuhr] = plansForDateKey(TODAY, config());
    const during = buildCalendarExportPlan(config(), fajr.availableAgainAt, options({ days: 1 }));
    expect(during.blocks.map((b) => b.prayer)).toEqual(['dhuhr', 'asr', 'maghrib', 'isha']);
    const atEnd = buildCalendarExportPlan(config(), dhuhr.availableAgainAt - 1, options({ days: 1 }));
    expect(atEnd.blocks[0].prayer).toBe('dhuhr');
    const later = buildCalendarExportPlan(
      config(),
      fajr.availableAgainAt,
      options({ startDate: '2025-03-02', days: 1 }),
    );
    expect(later.blocks).toHaveLength(5);
  });

  it('reaches 90 days ahead for the start and 179 days ahead for the end, at most 450 blocks', () => {
    const plan = buildCalendarExportPlan(config(), NOW, options({ startDate: addDaysToDateKey(TODAY, 90), days: 90 }));
    expect(plan.endDate).toBe(addDaysToDateKey(TODAY, 179));
    expect(plan.blocks).toHaveLength(450);
  });

  it('trims the custom title by the Unicode white-space set', () => {
    expect(trimWhiteSpace('\u00a0\u0085 عنوان \u3000\t')).toBe('عنوان');
    expect(trimWhiteSpace('\u200b')).toBe('\u200b');
    const plan = buildCalendarExportPlan(
      config(),
      NOW,
      options({ titleMode: 'custom', customTitle: '  وقت غير متاح \u00a0' }),
    );
    expect(plan.customTitle).toBe('وقت غير متاح');
  });

  it('accepts a custom title of 80 code units, commas included', () => {
    expect(() =>
      buildCalendarExportPlan(config(), NOW, options({ titleMode: 'custom', customTitle: ','.repeat(80) })),
    ).not.toThrow();
  });

  const SETTINGS = 'راجع إعدادات المكان والمواقيت المحفوظة أولًا.';
  const DAYS = 'اختار مدة من يوم إلى ٩٠ يومًا.';
  const PRIVACY = 'راجع عنوان الموعد وخصوصيته.';
  const TITLE = 'اكتب عنوانًا من ١ إلى ٨٠ حرفًا في سطر واحد.';
  const START = 'اختار بداية من النهارده وحتى ٩٠ يومًا قادمًا.';
  const PRAYERS = 'اختار صلاة واحدة على الأقل.';
  const custom = (customTitle: string) => ({ titleMode: 'custom', customTitle });

  it.each<[string, unknown, number, Partial<CalendarExportOptions>, string]>([
    ['settings that do not validate', { city: '' }, NOW, {}, SETTINGS],
    ['no settings', null, NOW, {}, SETTINGS],
    ['an instant that is not finite', config(), NaN, {}, SETTINGS],
    ['0 days', config(), NOW, { days: 0 }, DAYS],
    ['91 days', config(), NOW, { days: 91 }, DAYS],
    ['a fraction of days', config(), NOW, { days: 1.5 }, DAYS],
    ['an empty days box', config(), NOW, { days: NaN }, DAYS],
    ['an unknown privacy', config(), NOW, { visibility: 'hidden' }, PRIVACY],
    ['an unknown title mode', config(), NOW, { titleMode: 'none' }, PRIVACY],
    ['an empty custom title', config(), NOW, custom(''), TITLE],
    ['a custom title of spaces', config(), NOW, custom(' \u00a0 '), TITLE],
    ['a custom title of 81 units', config(), NOW, custom('x'.repeat(81)), TITLE],
    ['a custom title with a tab inside', config(), NOW, custom('a\tb'), TITLE],
    ['a custom title with DEL', config(), NOW, custom('a\u007fb'), TITLE],
    ['a start before today', config(), NOW, { startDate: '2025-02-28' }, START],
    ['a start 91 days ahead', config(), NOW, { startDate: addDaysToDateKey(TODAY, 91) }, START],
    ['a start that is no real date', config(), NOW + 86_400_000 * 400, { startDate: '2026-02-30' }, START],
    ['a start of another shape', config(), NOW, { startDate: '2025-3-01' }, START],
    ['no prayer', config(), NOW, { prayers: [] }, PRAYERS],
    ['an unknown prayer', config(), NOW, { prayers: ['fajr', 'duha'] }, PRAYERS],
  ])('refuses %s', (_, saved, now, overrides, message) => {
    const value =
      saved && typeof saved === 'object' && !('version' in saved) ? config(saved as Partial<AppConfig>) : saved;
    expect(() => buildCalendarExportPlan(value, now, options(overrides))).toThrow(message);
  });

  it('refuses a period where a chosen prayer has no time', () => {
    // Far north in December the sun does not set by the method's rule on some days.
    const arctic = config({
      city: 'شمال',
      latitude: 80,
      longitude: 15,
      timeZone: 'Arctic/Longyearbyen',
      method: 'mwl',
    });
    const december = Date.UTC(2025, 11, 20, 0, 0, 0);
    expect(() =>
      buildCalendarExportPlan(arctic, december, options({ startDate: '2025-12-21', prayers: ['maghrib'] })),
    ).toThrow('بعض مواقيت الفترة غير متاحة؛ راجع المكان وطريقة الحساب قبل التصدير.');
    expect(
      buildCalendarExportPlan(arctic, december, options({ startDate: '2025-12-21', prayers: ['dhuhr'], days: 1 }))
        .blocks,
    ).toHaveLength(1);
  });
});
