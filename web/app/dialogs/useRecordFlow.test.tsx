// @vitest-environment jsdom
import { act, useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import type { MissedMap } from '../../prayer/missed';
import { plansForDateKey } from '../../prayer/plans';
import type { PrayerRecordMap } from '../../prayer/records';
import { useRecordFlow, type RecordFlow, type RecordFlowInputs } from './useRecordFlow';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const config = copyOfDefaultConfig();
const today = '2026-01-15';
const yesterdayAsr = plansForDateKey('2026-01-14', config).find((p) => p.prayer === 'asr')!;
const now = Date.parse('2026-01-15T12:00:00Z');

let root: Root;
let container: HTMLDivElement;
let flow: RecordFlow;
let records: PrayerRecordMap;
let marks: MissedMap;
const messages: string[] = [];

function Host(props: Partial<RecordFlowInputs>) {
  const current = useRecordFlow({
    config,
    now,
    todayKey: today,
    onActivityPage: true,
    records,
    setRecords: (change) => (records = change(records)),
    missedPrayers: {},
    missedMarks: marks,
    setMissedMarks: (change) => (marks = change(marks)),
    storeRecords: async () => true,
    responses: {},
    markMissed: vi.fn(),
    setMessage: (text) => messages.push(text),
    ...props,
  });
  useEffect(() => {
    flow = current;
  });
  return current.element;
}

beforeEach(() => {
  records = {};
  marks = { [yesterdayAsr.key]: { at: 1 } };
  messages.length = 0;
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const shown = () =>
  container.querySelector('#prayer-review-title')
    ? 'review'
    : container.querySelector('#prayer-entry-title')
      ? 'record'
      : null;

describe('the record flow', () => {
  it.each([
    ['an old unrecorded prayer on the statistics page', {}, 'review'],
    ['the same on another page', { onActivityPage: false }, 'record'],
    ['a prayer already recorded', { records: { [yesterdayAsr.key]: {} } as PrayerRecordMap }, 'record'],
    ['a prayer in the make-up set', { missedPrayers: { [yesterdayAsr.key]: { at: 1 } } }, 'record'],
  ])('returned for %s opens the %s dialog', (_name, over, expected) => {
    act(() => root.render(<Host {...over} />));
    act(() => flow.returned(yesterdayAsr.key));
    act(() => root.render(<Host {...over} />));
    expect(shown()).toBe(expected);
  });

  it('saves a record from the prayer screen, and removing it deletes its mark too', async () => {
    act(() => root.render(<Host />));
    act(() => flow.record(yesterdayAsr.key));
    expect(shown()).toBe('record');
    await act(async () =>
      [...container.querySelectorAll('button')].find((b) => b.textContent === 'تأكيد: صليت')!.click(),
    );
    expect(records[yesterdayAsr.key]).toMatchObject({ key: yesterdayAsr.key, place: 'mosque', timing: 'on-time' });
    expect(messages.at(-1)).toBe('تم تسجيل صلاة العصر بتأكيدك.');
    expect(shown()).toBeNull();

    act(() => flow.record(yesterdayAsr.key));
    act(() => root.render(<Host />));
    await act(async () =>
      [...container.querySelectorAll('button')].find((b) => b.textContent === 'حذف التسجيل')!.click(),
    );
    expect(records).toEqual({});
    expect(marks).toEqual({});
  });

  it('a record whose write fails is not announced: the dialog stays open with the failure and its button retries', async () => {
    let keeps = false;
    const written: PrayerRecordMap[] = [];
    const storeRecords = async (next: PrayerRecordMap) => {
      if (!keeps) return false;
      written.push(next);
      return true;
    };
    act(() => root.render(<Host storeRecords={storeRecords} />));
    act(() => flow.record(yesterdayAsr.key));
    act(() => root.render(<Host storeRecords={storeRecords} />));
    const confirm = () => [...container.querySelectorAll('button')].find((b) => b.textContent === 'تأكيد: صليت')!;
    await act(async () => confirm().click());
    expect(records).toEqual({});
    expect(messages).toEqual([]);
    expect(shown()).toBe('record');
    expect(container.querySelector('[role="alert"]')?.textContent).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك.');

    keeps = true;
    await act(async () => confirm().click());
    expect(written).toHaveLength(1);
    expect(records).toEqual(written[0]);
    expect(records[yesterdayAsr.key]).toMatchObject({ key: yesterdayAsr.key, timing: 'on-time' });
    expect(messages).toEqual(['تم تسجيل صلاة العصر بتأكيدك.']);
    expect(shown()).toBeNull();
  });

  it('a removal whose write fails keeps the record and its mark', async () => {
    records = { [yesterdayAsr.key]: { key: yesterdayAsr.key } } as unknown as PrayerRecordMap;
    const before = { records, marks };
    act(() => root.render(<Host storeRecords={async () => false} />));
    act(() => flow.record(yesterdayAsr.key));
    act(() => root.render(<Host storeRecords={async () => false} />));
    await act(async () =>
      [...container.querySelectorAll('button')].find((b) => b.textContent === 'حذف التسجيل')!.click(),
    );
    expect({ records, marks }).toEqual(before);
    expect(messages).toEqual([]);
    expect(shown()).toBe('record');
  });
});
