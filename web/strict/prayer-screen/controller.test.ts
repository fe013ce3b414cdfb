import { describe, expect, it } from 'vitest';
import type { DayPlan } from '../../prayer/plans';
import {
  finalClockChangesAt,
  finalFocusRequest,
  findCandidate,
  previewPlanFrom,
  widgetPreviewRunning,
} from './controller';
import { routeEndTime } from './PrayerScreenOverlay';
import type { StrictFinalSession } from './session';

const MIN = 60_000;
function plan(key: string, adhanAt: number, availableAgainAt: number, endsAt?: number): DayPlan {
  return { key, adhanAt, availableAgainAt, endsAt } as DayPlan;
}
const session = (key: string, over: Partial<StrictFinalSession> = {}): StrictFinalSession => ({
  key,
  end: 1000 * MIN,
  shownAt: 0,
  pauseUntil: 0,
  done: false,
  ...over,
});

describe('the prayer screen candidate', () => {
  const dhuhr = plan('d:dhuhr', 100 * MIN, 160 * MIN);
  const asr = plan('d:asr', 300 * MIN, 360 * MIN);
  const yIsha = plan('y:isha', -100 * MIN, 60 * MIN);

  it.each([
    ['before the adhan', 99 * MIN, {}, {}, true, null],
    ['at the adhan', 100 * MIN, {}, {}, true, 'd:dhuhr'],
    ['at the journey end', 160 * MIN, {}, {}, true, null],
    ['with a record', 120 * MIN, {}, { 'd:dhuhr': {} }, true, null],
    ['with a done session', 120 * MIN, { 'd:dhuhr': session('d:dhuhr', { done: true }) }, {}, true, null],
    [
      'by the session end, not the changed plan',
      170 * MIN,
      { 'd:dhuhr': session('d:dhuhr', { end: 180 * MIN }) },
      {},
      true,
      'd:dhuhr',
    ],
    [
      'ending by its session before the plan',
      150 * MIN,
      { 'd:dhuhr': session('d:dhuhr', { end: 140 * MIN }) },
      {},
      true,
      null,
    ],
    ['while the screen is off', 120 * MIN, {}, {}, false, null],
    ["yesterday's isha past midnight", 50 * MIN, {}, {}, true, 'y:isha'],
  ])('%s', (_name, clock, sessions, records, seeking, expected) => {
    const found = findCandidate([dhuhr, asr], [yIsha], clock, sessions, records, seeking);
    expect(found?.key ?? null).toBe(expected);
  });
});

describe('the final-focus request', () => {
  const s = session('k', { end: 500, pauseUntil: 300 });
  it.each([
    ['inactive', false, 'showing', 0, { endMs: 0, pauseUntilMs: 0 }],
    ['showing', true, 'showing', 0, { endMs: 500, pauseUntilMs: 0 }],
    ['paused', true, 'paused', 0, { endMs: 500, pauseUntilMs: 300 }],
    ['a preview mapped back to the real clock', true, 'paused', 100, { endMs: 400, pauseUntilMs: 200 }],
  ] as const)('%s', (_name, active, status, offset, expected) => {
    expect(finalFocusRequest(active, s, status, offset)).toEqual(expected);
  });
});

describe('the preview plan', () => {
  it('moves the first plan still ahead so that its adhan is now', () => {
    const plans = [plan('a', 0, 10), plan('b', 100, 200, 150)];
    expect(previewPlanFrom(plans, 50)).toEqual({ key: 'b', adhanAt: 50, availableAgainAt: 150, endsAt: 100 });
    expect(previewPlanFrom(plans, 200)).toBeNull();
  });
});

describe('a widget preview', () => {
  it.each([
    ['runs while its adhan is ahead', true, { adhan: 101 }, true],
    ['ends at its adhan', true, { adhan: 100 }, false],
    ['without a stored preview', true, null, false],
    ['with an unreadable one', true, { adhan: 'soon' }, false],
    ['when the root says none runs', false, { adhan: 101 }, false],
  ])('%s', (_name, rootSays, stored, expected) => {
    expect(widgetPreviewRunning(rootSays, 100, stored)).toBe(expected);
  });
});

describe('the route end time', () => {
  it.each([
    [Date.parse('2026-01-15T10:05:00Z'), 'Africa/Cairo', '١٢:٠٥ م'],
    [Date.parse('2026-07-15T10:05:00Z'), 'Africa/Cairo', '١:٠٥ م'], // summer time since 2023
    [Date.parse('2026-01-15T01:30:00Z'), 'Asia/Karachi', '٦:٣٠ ص'],
  ])('%d in %s', (instant, zone, text) => {
    expect(routeEndTime(instant, zone)).toBe(text);
  });
});

describe("when the screen host's clock can next change", () => {
  const SEC = 1000;
  // an adhan and a journey's end inside their minutes, as computed instants are
  const dhuhr = plan('d:dhuhr', 100 * MIN + 20 * SEC, 160 * MIN + 20 * SEC);
  const paused = session('d:dhuhr', { pauseUntil: 130 * MIN + 5 * SEC, end: 160 * MIN + 20 * SEC });
  it.each([
    // instant, virtual clock offset, sessions, stored widget preview, the wake
    ['within a minute: the next minute', 50 * MIN + 10 * SEC, 0, [], null, 51 * MIN],
    ['the adhan inside its minute', 100 * MIN + 1 * SEC, 0, [], null, 100 * MIN + 20 * SEC],
    ["the journey's end inside its minute", 160 * MIN + 3 * SEC, 0, [], null, 160 * MIN + 20 * SEC],
    ["a pause's end inside its minute", 130 * MIN, 0, [paused], null, 130 * MIN + 5 * SEC],
    [
      "a preview's pause end on the virtual clock",
      130 * MIN - 30 * SEC,
      30 * SEC,
      [paused],
      null,
      130 * MIN - 25 * SEC,
    ],
    ["the virtual clock's minute", 50 * MIN, 45 * SEC, [], null, 50 * MIN + 15 * SEC],
    ["a stored widget preview's adhan", 50 * MIN, 0, [], { adhan: 50 * MIN + 7 * SEC }, 50 * MIN + 7 * SEC],
  ])('%s', (_name, instant, offset, sessions, stored, wake) => {
    expect(finalClockChangesAt(instant, offset, [dhuhr], sessions, stored)).toBe(wake);
  });
});
