// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PrayerRecord, PrayerRecordMap, RecordPlace } from '../../prayer/records';
import { CelebrationHost } from './CelebrationHost';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const prayers = ['fajr', 'dhuhr', 'asr', 'maghrib', 'isha'] as const;
const DAY = '2026-01-15';

/** Records of the first `places.length` prayers of the day: m mosque, h home, M a make-up at the mosque. */
function day(places: string, date = DAY): PrayerRecordMap {
  const out: PrayerRecordMap = {};
  [...places].forEach((letter, i) => {
    const key = `${date}:${prayers[i]}`;
    const place: RecordPlace = letter === 'h' ? 'home' : 'mosque';
    const record: PrayerRecord = { key, dateKey: date, prayer: prayers[i], place, recordedAt: 0, timing: 'on-time' };
    if (letter === 'M') record.timing = 'makeup';
    out[key] = record;
  });
  return out;
}

let root: Root;
let container: HTMLDivElement;
const render = (records: PrayerRecordMap) => act(() => root.render(<CelebrationHost records={records} />));
const overlays = () => [...container.querySelectorAll('.history-celebration')];
const shown = () => overlays().map((o) => (o.classList.contains('gold') ? 'gold' : 'silver'));

beforeEach(() => {
  vi.useFakeTimers();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

describe('the celebrations', () => {
  it.each([
    ['the fifth record, all at the mosque', 'mmmm', 'mmmmm', ['gold']],
    ['the fifth record with one at home', 'mhmm', 'mhmmm', ['silver']],
    ['a fifth record that is a make-up', 'mmmm', 'mmmmM', []],
    ['a record of a complete day removed', 'mmmmm', 'mmmm', []],
    ['one record of a gold day moved home', 'mmmmm', 'mmmmh', ['silver']],
    ['that record moved back to the mosque', 'mmmmh', 'mmmmm', ['gold']],
  ])('%s', (_name, before, after, expected) => {
    render(day(before));
    render(day(after));
    expect(shown()).toEqual(expected);
  });

  it('never celebrates what was stored when the window opened', () => {
    render(day('mmmmm'));
    render({ ...day('mmmmm') });
    expect(overlays()).toHaveLength(0);
  });

  it('shows the overlay for 5.2 s; a second award replaces it and starts the time again', () => {
    render(day('mmmm'));
    render(day('mmmmh'));
    act(() => vi.advanceTimersByTime(4000));
    render(day('mmmmm'));
    expect(shown()).toEqual(['gold']);
    act(() => vi.advanceTimersByTime(5199));
    expect(shown()).toEqual(['gold']);
    act(() => vi.advanceTimersByTime(1));
    expect(overlays()).toHaveLength(0);
  });

  it('closes on its button, and names its parts for assistive technology', () => {
    render(day('mmmm'));
    render(day('mmmmm'));
    const overlay = overlays()[0];
    expect(overlay.getAttribute('role')).toBe('status');
    expect(overlay.classList.contains('celebration-motion-override')).toBe(true);
    expect(overlay.textContent).toContain('خمس صلوات في المسجد');
    expect([...overlay.querySelectorAll('.prayer-celebration-prayer')].map((p) => p.textContent)).toEqual([
      '✓الفجر',
      '✓الظهر',
      '✓العصر',
      '✓المغرب',
      '✓العشاء',
    ]);
    const close = overlay.querySelector<HTMLButtonElement>('.prayer-celebration-close')!;
    expect(close.getAttribute('aria-label')).toBe('إغلاق الاحتفال');
    act(() => close.click());
    expect(overlays()).toHaveLength(0);
  });

  it('gives every copy of the medal its own gradient ids', () => {
    render(day('mmmm'));
    render(day('mmmmm'));
    const first = [...container.querySelectorAll('linearGradient')].map((g) => g.id);
    render(day('mmmmh'));
    const second = [...container.querySelectorAll('linearGradient')].map((g) => g.id);
    expect(first).toHaveLength(2);
    expect(second).toHaveLength(2);
    expect(second.filter((id) => first.includes(id))).toEqual([]);
  });
});
