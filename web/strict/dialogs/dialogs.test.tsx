// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DayPlan } from '../../prayer/plans';
import type { PrayerRecord } from '../../prayer/records';
import { initialRecordForm, recordDateText, reviewDateText, showsTiming } from './derive';
import { RecordPrayerDialog, type RecordPrayerDialogProps } from './RecordPrayerDialog';
import { ReviewPrayerDialog } from './ReviewPrayerDialog';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const plan = { key: '2026-01-15:asr', dateKey: '2026-01-15', prayer: 'asr', adhanAt: 1000, endsAt: 5000 } as DayPlan;
const entry = {
  place: 'home',
  timing: 'makeup',
  adhkar: true,
  sunnah: 'x',
  firstRow: false,
} as unknown as PrayerRecord;

describe('record form derivations', () => {
  it.each([
    ['no entry', null, 'mosque', false, { place: 'mosque', timing: 'on-time', details: {} }],
    ['no entry, make-up', null, 'home', true, { place: 'home', timing: 'makeup', details: {} }],
    [
      'an entry',
      entry,
      'mosque',
      false,
      { place: 'home', timing: 'makeup', details: { adhkar: true, firstRow: false } },
    ],
  ] as const)('%s', (_name, e, place, missed, expected) => {
    expect(initialRecordForm(e, place, missed)).toEqual(expected);
  });

  it.each([
    ['a make-up prayer', false, true, 0, true],
    ['an entry with a timing', true, false, 0, true],
    ['after the prayer time ended', false, false, 5000, true],
    ["today's prayer still in its time", false, false, 4999, false],
  ])('timing shows for %s: %s', (_name, withEntry, missed, now, expected) => {
    expect(showsTiming(plan, withEntry ? ({ timing: 'on-time' } as PrayerRecord) : null, missed, now)).toBe(expected);
  });

  it('writes dates from 12:00 UTC of the key in ar-EG', () => {
    expect(reviewDateText('2026-01-15')).toBe('١٥ يناير');
    expect(recordDateText('2026-01-15')).toBe('الخميس، ١٥ يناير ٢٠٢٦');
  });
});

let root: Root;
let container: HTMLDivElement;
let opener: HTMLButtonElement;

beforeEach(() => {
  opener = document.createElement('button');
  document.body.append(opener);
  opener.focus();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = '';
});

function renderRecord(over: Partial<RecordPrayerDialogProps> = {}) {
  const calls = { save: vi.fn(), remove: vi.fn(), close: vi.fn() };
  act(() => root.render(<RecordPrayerDialog plan={plan} initialPlace="mosque" now={2000} {...calls} {...over} />));
  return calls;
}
const box = () => container.querySelector<HTMLElement>('.prayer-entry-dialog')!;
const key = (k: string, shiftKey = false) =>
  act(() => {
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: k, shiftKey, bubbles: true }));
  });
const buttonText = (text: string) =>
  [...container.querySelectorAll('button')].find((b) => b.textContent === text) as HTMLButtonElement;

describe('record dialog', () => {
  it('focuses its box, keeps Tab inside and gives the focus back on closing', () => {
    renderRecord();
    expect(document.activeElement).toBe(box());
    key('Tab', true);
    expect(document.activeElement).toBe(buttonText('إلغاء'));
    key('Tab');
    expect(document.activeElement).toBe(container.querySelector('select'));
    key('Tab', true);
    expect(document.activeElement).toBe(buttonText('إلغاء'));
    act(() => root.render(<></>));
    expect(document.activeElement).toBe(opener);
  });

  it('gives the focus to the cell of its key when the opener is gone', () => {
    const cell = document.createElement('button');
    cell.dataset.recordKey = plan.key;
    document.body.append(cell);
    renderRecord();
    opener.remove();
    act(() => root.render(<></>));
    expect(document.activeElement).toBe(cell);
  });

  it('closes on Escape and on the backdrop, not on a click inside', () => {
    const calls = renderRecord();
    act(() => box().click());
    expect(calls.close).not.toHaveBeenCalled();
    act(() => (container.querySelector('.prayer-entry-backdrop') as HTMLElement).click());
    key('Escape');
    expect(calls.close).toHaveBeenCalledTimes(2);
  });

  it('is not confirmed before the adhan', () => {
    renderRecord({ now: 999 });
    expect(buttonText('تأكيد: صليت').disabled).toBe(true);
    expect(container.textContent).toContain('التأكيد متاح بعد دخول وقت الصلاة.');
  });

  it('hands back the place, the timing and the changed details; mosque-only details only at the mosque', () => {
    const calls = renderRecord({ entry, missed: true });
    const labels = () => [...container.querySelectorAll('.prayer-extra-details label')].map((l) => l.textContent);
    expect(labels()).toEqual(['أذكار بعد الصلاة', 'السنة']);
    const select = container.querySelector('select')!;
    act(() => {
      select.value = 'mosque';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(labels()).toEqual(['تكبيرة الإحرام', 'الصف الأول', 'أذكار بعد الصلاة', 'السنة']);
    act(() => (container.querySelector('.prayer-extra-details input') as HTMLInputElement).click());
    act(() => buttonText('حفظ التعديلات').click());
    expect(calls.save).toHaveBeenCalledWith('mosque', 'makeup', { adhkar: true, firstRow: false, caughtTakbir: true });
    act(() => buttonText('حذف التسجيل').click());
    expect(calls.remove).toHaveBeenCalled();
  });
});

describe('review dialog', () => {
  it('answers later on Escape and on the backdrop, and offers its three answers', () => {
    const calls = { onPerformed: vi.fn(), onMissed: vi.fn(), onLater: vi.fn() };
    act(() => root.render(<ReviewPrayerDialog plan={plan} {...calls} />));
    expect(container.querySelector('#prayer-review-title')!.textContent).toBe('مراجعة صلاة العصر');
    key('Escape');
    act(() => (container.querySelector('.prayer-entry-backdrop') as HTMLElement).click());
    expect(calls.onLater).toHaveBeenCalledTimes(2);
    act(() => buttonText('لم أُصلِّها').click());
    act(() => buttonText('صليتها في وقتها · تسجيل التفاصيل').click());
    expect(calls.onMissed).toHaveBeenCalledTimes(1);
    expect(calls.onPerformed).toHaveBeenCalledTimes(1);
  });
});
