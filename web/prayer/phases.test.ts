import { describe, expect, it } from 'vitest';
import {
  needsIntervention,
  parseResponses,
  planPhase,
  readResponses,
  requestSnooze,
  RESPONSES_STORAGE_KEY,
  snoozeResponse,
  writeResponses,
  type PrayerResponse,
} from './phases';
import { buildJourney, type JourneyInput } from './plans';

const MIN = 60_000;
const ADHAN = Date.UTC(2025, 2, 14, 12, 0);

function journey(overrides: Partial<JourneyInput> = {}) {
  return buildJourney({
    adhan: ADHAN,
    preparationMinutes: 5,
    travelMinutes: 10,
    arriveEarlyMinutes: 5,
    windDownMinutes: 10,
    iqamahOffsetMinutes: 15,
    congregationMinutes: 15,
    returnMinutes: 10,
    ...overrides,
  });
}

describe('planPhase', () => {
  // windDown 11:30, stop 11:40, leave 11:45, arrive 11:55, adhan 12:00, latest leave 12:05, iqamah 12:15
  const plan = journey();

  it.each([
    ['free', plan.windDownAt - 1, plan.windDownAt, 0, 'تبدأ التهيئة بعد'],
    ['wind-down', plan.windDownAt, plan.stopWorkAt, 0, 'متبقي للقيام والاستعداد'],
    ['wind-down', plan.windDownAt + 5 * MIN, plan.stopWorkAt, 0.5, 'متبقي للقيام والاستعداد'],
    ['prepare', plan.stopWorkAt, plan.arriveAt, 0, 'متبقي للاستعداد والوصول للمسجد'],
    ['prepare', plan.stopWorkAt + 3 * MIN, plan.arriveAt, 0.2, 'متبقي للاستعداد والوصول للمسجد'],
    ['leave', plan.arriveAt, plan.latestLeaveHomeAt, 1, 'آخر مغادرة للحاق بالإقامة بعد'],
    ['late', plan.latestLeaveHomeAt, plan.estimatedIqamahAt, 1, 'متبقي للإقامة التقديرية'],
    ['expired', plan.estimatedIqamahAt, plan.estimatedIqamahAt, 1, 'انتهى موعد الإقامة التقديري'],
  ])('%s at %i', (phase, t, at, progress, label) => {
    const result = planPhase(plan, t);
    expect(result.phase).toBe(phase);
    expect(result.at).toBe(at);
    expect(result.progress).toBeCloseTo(progress, 10);
    expect(result.label).toBe(label);
  });

  it('counts down to the instant itself once expired', () => {
    const t = plan.estimatedIqamahAt + 42 * MIN;
    expect(planPhase(plan, t)).toMatchObject({ phase: 'expired', at: t });
  });

  it('has no wind-down stage with lead 0', () => {
    const p = journey({ windDownMinutes: 0 });
    expect(planPhase(p, p.stopWorkAt - 1).phase).toBe('free');
    expect(planPhase(p, p.stopWorkAt).phase).toBe('prepare');
  });

  it('has no prepare stage when preparation, travel and early are all 0', () => {
    const p = journey({ preparationMinutes: 0, travelMinutes: 0, arriveEarlyMinutes: 0 });
    expect(p.stopWorkAt).toBe(ADHAN);
    expect(planPhase(p, ADHAN - 1).phase).toBe('wind-down');
    expect(planPhase(p, ADHAN)).toMatchObject({ phase: 'leave', at: p.estimatedIqamahAt });
    expect(planPhase(p, p.estimatedIqamahAt - 1).phase).toBe('leave');
    expect(planPhase(p, p.estimatedIqamahAt).phase).toBe('expired');
  });

  it('skips leave when travel outlasts the iqamah offset', () => {
    const p = journey({ travelMinutes: 15, iqamahOffsetMinutes: 5, arriveEarlyMinutes: 0 });
    expect(planPhase(p, p.arriveAt - 1).phase).toBe('prepare');
    expect(planPhase(p, p.arriveAt)).toMatchObject({ phase: 'late', at: p.estimatedIqamahAt });
  });
});

describe('needsIntervention', () => {
  const plan = journey();
  const snoozed: PrayerResponse = { kind: 'snoozed', until: plan.stopWorkAt + 2 * MIN, count: 1, updatedAt: 0 };

  it.each<[string, number, PrayerResponse | undefined, boolean]>([
    ['wind-down, no answer', plan.windDownAt, undefined, false],
    ['stop work, no answer', plan.stopWorkAt, undefined, true],
    ['just before iqamah', plan.estimatedIqamahAt - 1, undefined, true],
    ['at iqamah', plan.estimatedIqamahAt, undefined, false],
    ['snooze running', plan.stopWorkAt + MIN, snoozed, false],
    ['snooze over', plan.stopWorkAt + 2 * MIN, snoozed, true],
    ['snooze without until', plan.stopWorkAt, { kind: 'snoozed', count: 1 }, true],
    ['excuse', plan.stopWorkAt, { kind: 'excuse', count: 0, place: 'mosque' }, false],
    ['going', plan.arriveAt, { kind: 'going', count: 0, place: 'home' }, false],
    ['only confirmAfter', plan.stopWorkAt, { confirmAfter: plan.stopWorkAt + MIN }, true],
    ['unknown kind', plan.stopWorkAt, { kind: 'maybe' as never }, true],
  ])('%s', (_name, t, answer, expected) => {
    expect(needsIntervention(plan, t, answer)).toBe(expected);
  });
});

describe('snoozeResponse', () => {
  // latestStopWorkAt at 12:20
  const plan = journey({
    adhan: Date.UTC(2025, 2, 14, 12, 0),
    iqamahOffsetMinutes: 35,
    travelMinutes: 10,
    preparationMinutes: 5,
  });
  const at = (h: number, m: number) => Date.UTC(2025, 2, 14, h, m);
  const config = { snooze: 2, maxSnoozes: 2 };

  it('places latestStopWorkAt at 12:20 for the fixture', () => {
    expect(plan.latestStopWorkAt).toBe(at(12, 20));
  });

  it('allows two snoozes of two minutes and refuses the third', () => {
    const first = snoozeResponse(plan, at(12, 0), config, undefined);
    expect(first).toEqual({ kind: 'snoozed', until: at(12, 2), count: 1, updatedAt: at(12, 0) });
    const second = snoozeResponse(plan, at(12, 2), config, first);
    expect(second).toEqual({ kind: 'snoozed', until: at(12, 4), count: 2, updatedAt: at(12, 2) });
    expect(snoozeResponse(plan, at(12, 4), config, second)).toBeNull();
  });

  it('never reaches past the last moment to stop work', () => {
    expect(snoozeResponse(plan, at(12, 19), config, undefined)?.until).toBe(at(12, 20));
    expect(snoozeResponse(plan, at(12, 20), config, undefined)).toBeNull();
    expect(snoozeResponse(plan, at(12, 30), config, undefined)).toBeNull();
  });

  it('refuses with maxSnoozes 0 and once the count reaches the limit', () => {
    expect(snoozeResponse(plan, at(12, 0), { snooze: 2, maxSnoozes: 0 }, undefined)).toBeNull();
    expect(snoozeResponse(plan, at(12, 0), config, { kind: 'snoozed', count: 2, until: 0 })).toBeNull();
  });

  it('gives the refusal text once no snooze is left', () => {
    expect(requestSnooze(plan, at(12, 20), config, undefined)).toEqual({
      ok: false,
      message: 'التأجيل غير متاح؛ يمكنك القيام أو اختيار عذر.',
    });
    expect(requestSnooze(plan, at(12, 0), config, { kind: 'snoozed', count: 1 })).toEqual({
      ok: true,
      answer: { kind: 'snoozed', until: at(12, 2), count: 2, updatedAt: at(12, 0) },
    });
  });

  it('carries the count of a going answer', () => {
    const going: PrayerResponse = { kind: 'going', count: 1, updatedAt: at(12, 1), place: 'mosque' };
    expect(snoozeResponse(plan, at(12, 3), config, going)).toMatchObject({ count: 2 });
  });

  it('reads a missing or unreadable count as 0', () => {
    expect(snoozeResponse(plan, at(12, 0), config, { confirmAfter: 5 })?.count).toBe(1);
    expect(snoozeResponse(plan, at(12, 0), config, { count: 'x' as never })?.count).toBe(1);
  });
});

describe('stored answers', () => {
  it.each([null, '', 'not json', 'null', '[1,2]', '5'])('reads %j as an empty map', (text) => {
    expect(parseResponses(text)).toEqual({});
  });

  it('reads entries as stored, without validation', () => {
    const map = { '2025-03-14:asr': { kind: 'going', count: 1 }, junk: 7 };
    expect(parseResponses(JSON.stringify(map))).toEqual(map);
  });

  it('round-trips through storage and reports a refused write', () => {
    const store = new Map<string, string>();
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
    };
    const map = { '2025-03-14:asr': { kind: 'snoozed' as const, until: 5, count: 1, updatedAt: 1 } };
    expect(writeResponses(map, storage)).toBe(true);
    expect(store.has(RESPONSES_STORAGE_KEY)).toBe(true);
    expect(readResponses(storage)).toEqual(map);
    const full = {
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(writeResponses(map, full)).toBe(false);
  });
});
