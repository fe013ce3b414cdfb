import { beforeEach, describe, expect, it } from 'vitest';
import { buildDayPlans, clearPlanCache } from './plans';
import { buildRuntimeSchedule } from './schedule';
import { fixture, NOW } from './test-support/scheduleFixture';

beforeEach(() => clearPlanCache());

describe('buildRuntimeSchedule', () => {
  const plans = buildDayPlans(NOW, fixture);
  const records = { '2025-01-15:fajr': { prayer: 'fajr' } };
  const events = buildRuntimeSchedule(plans, records, 'ring');

  it('gives two events per plan without a record, in plan order', () => {
    expect(plans).toHaveLength(10);
    expect(events).toHaveLength(18);
    expect(events.map((e) => e.id.split(':strict-')[0])).toEqual(
      plans.slice(1).flatMap((p) => [`${p.key}`, `${p.key}`]),
    );
  });

  it('fills every event as the host reads it, key by key', () => {
    const expected = plans.slice(1).flatMap((p) => {
      const title = `وقت القيام لصلاة ${{ fajr: 'الفجر', dhuhr: 'الظهر', asr: 'العصر', maghrib: 'المغرب', isha: 'العشاء' }[p.prayer]}`;
      const body = `استعد للذهاب إلى ${p.prayer === 'dhuhr' || p.prayer === 'isha' ? 'مسجد الرحمة' : 'مسجد النور'}`;
      return [
        {
          id: `${p.key}:strict-side:ring:${p.windDownAt}`,
          prayer: p.prayer,
          atMs: p.windDownAt,
          expiresAtMs: p.adhanAt,
          title,
          body,
          playSound: false,
          playFullAdhan: false,
          startFocus: false,
          showStrict: true,
          finalExperimental: false,
          strictStyle: 'ring',
        },
        {
          id: `${p.key}:strict-adhan:${p.adhanAt}`,
          prayer: p.prayer,
          atMs: p.adhanAt,
          expiresAtMs: p.availableAgainAt,
          title,
          body,
          playSound: false,
          playFullAdhan: false,
          startFocus: true,
          showStrict: false,
          finalExperimental: true,
          strictStyle: 'ring',
        },
      ];
    });
    expect(events).toHaveLength(expected.length);
    events.forEach((event, i) => {
      // same keys in the same order as well as the same values: 12 of the 13, never `sound`
      expect(Object.keys(event)).toEqual(Object.keys(expected[i]));
      expect(event).toEqual(expected[i]);
      expect(Number.isInteger(event.atMs) && Number.isInteger(event.expiresAtMs)).toBe(true);
    });
  });

  it('writes instants into ids as plain decimal milliseconds', () => {
    const dhuhr = events.find((e) => e.id.startsWith('2025-01-15:dhuhr:strict-adhan:'))!;
    expect(dhuhr.id).toMatch(/^2025-01-15:dhuhr:strict-adhan:[1-9][0-9]{12}$/);
  });

  it('lists a plan again under the same ids once its record is gone', () => {
    const withoutRecords = buildRuntimeSchedule(plans, {}, 'ring');
    expect(withoutRecords.slice(2)).toEqual(events);
    expect(withoutRecords[0].id).toBe(`2025-01-15:fajr:strict-side:ring:${plans[0].windDownAt}`);
  });
});

// --- hand-over -----------------------------------------------------------------------------------
