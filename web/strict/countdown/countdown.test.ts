import { describe, expect, it } from 'vitest';

import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { validateConfig } from '../../prayer/config/validate';
import { buildDayPlans } from '../../prayer/plans';
import type { CountdownSource, StrictPreview } from '../preview';
import { attentionKey, attentionScale, countdownAt, formatWidgetClock, ringStages, widgetSourceAt } from './countdown';

const MIN = 60_000;
const source = (work: number, prep: number, start = 1_000_000): CountdownSource => ({
  start,
  ready: start + work,
  adhan: start + work + prep,
  name: 'العصر',
});

describe('countdownAt', () => {
  const s = source(20 * MIN, 10 * MIN);
  it.each<[string, CountdownSource, number, ReturnType<typeof countdownAt>]>([
    ['before the start', s, s.start - 1, null],
    ['at the adhan', s, s.adhan, null],
    ['at the start', s, s.start, { preparation: false, remaining: 20 * MIN, progress: 0, urgent: false }],
    [
      'half through work',
      s,
      s.start + 10 * MIN,
      { preparation: false, remaining: 10 * MIN, progress: 0.5, urgent: false },
    ],
    // a 20-minute phase is urgent in its last 60 s
    [
      '61 s before ready',
      s,
      s.ready - 61_000,
      { preparation: false, remaining: 61_000, progress: 1139 / 1200, urgent: false },
    ],
    ['60 s before ready', s, s.ready - 60_000, { preparation: false, remaining: 60_000, progress: 0.95, urgent: true }],
    ['at ready', s, s.ready, { preparation: true, remaining: 10 * MIN, progress: 0, urgent: false }],
    [
      '1 ms before the adhan',
      s,
      s.adhan - 1,
      { preparation: true, remaining: 1, progress: (10 * MIN - 1) / (10 * MIN), urgent: true },
    ],
  ])('%s', (_name, src, t, expected) => {
    expect(countdownAt(src, t)).toEqual(expected);
  });

  it.each([
    ['4-minute phase: urgent in its last 48 s', source(4 * MIN, MIN), 48_000, 48_001],
    ['20-minute phase: urgent in its last 60 s', source(20 * MIN, MIN), 60_000, 60_001],
  ])('%s', (_name, src, urgentAt, calmAt) => {
    expect(countdownAt(src, src.ready - urgentAt)?.urgent).toBe(true);
    expect(countdownAt(src, src.ready - calmAt)?.urgent).toBe(false);
  });

  it('starts in preparation without a wind-down and ends at the stop-work instant without preparation', () => {
    const noLead = source(0, 5 * MIN);
    expect(countdownAt(noLead, noLead.start)?.preparation).toBe(true);
    const noPrep = source(5 * MIN, 0);
    expect(countdownAt(noPrep, noPrep.ready - 1)?.preparation).toBe(false);
    expect(countdownAt(noPrep, noPrep.ready)).toBeNull();
  });
});

describe('ringStages', () => {
  it.each([
    [0, 0, [0, 0, 0]],
    [1 / 6, 0, [0.5, 0, 0]],
    [1 / 3, 1, [1, 0, 0]],
    [0.5, 1, [1, 0.5, 0]],
    [2 / 3, 2, [1, 1, 0]],
    [0.9, 2, [1, 1, 0.7]],
    [1, 2, [1, 1, 1]],
    [1.7, 2, [1, 1, 1]],
    [-1, 0, [0, 0, 0]],
    [Number.NaN, 0, [0, 0, 0]],
  ])('p = %s: stage %s, fills %j', (p, stage, fills) => {
    const r = ringStages(p);
    expect(r.stage).toBe(stage);
    r.fills.forEach((f, i) => expect(f).toBeCloseTo(fills[i], 10));
  });
});

describe('attention', () => {
  it.each([
    [0, 'gentle', 1],
    [0.7, 'gentle', 1],
    [0.85, 'gentle', 1.02],
    [1, 'gentle', 1.04],
    [1, 'clear', 1.1],
  ] as const)('scale at %s (%s) is %s', (progress, strength, expected) => {
    expect(attentionScale(progress, strength)).toBeCloseTo(expected, 10);
  });

  it('signals the ring at each stage and at preparation, the classic widget at the start and at preparation', () => {
    const s = source(30 * MIN, 10 * MIN);
    const keysOver = (variant: 'ring' | 'classic') => {
      const keys = new Set<string>();
      for (let t = s.start; t < s.adhan; t += 1000) {
        const state = countdownAt(s, t)!;
        const stage = ringStages(state.preparation ? 1 : state.progress).stage;
        keys.add(attentionKey(s, state.preparation, variant, stage));
      }
      return [...keys];
    };
    expect(keysOver('ring')).toEqual([
      `${s.start}:work:0`,
      `${s.start}:work:1`,
      `${s.start}:work:2`,
      `${s.start}:prepare`,
    ]);
    expect(keysOver('classic')).toEqual([`${s.start}:work`, `${s.start}:prepare`]);
  });

  it.each([
    [null, '0:00'],
    [0, '0:00'],
    [1, '0:01'],
    [59_001, '1:00'],
    [75 * MIN + 3000, '75:03'],
    [-5, '0:00'],
  ])('clock of %s ms reads %s', (ms, text) => {
    expect(formatWidgetClock(ms)).toBe(text);
  });
});

describe('widgetSourceAt', () => {
  const config = validateConfig({
    ...copyOfDefaultConfig(),
    city: 'القاهرة',
    latitude: 30.04,
    longitude: 31.24,
    timeZone: 'Africa/Cairo',
  }) as AppConfig;
  const day = Date.UTC(2025, 5, 1, 0, 0);
  const plan = buildDayPlans(day, config).find((p) => p.prayer === 'asr')!;
  const during = plan.windDownAt + 1000;
  const preview: StrictPreview = {
    start: during - 5000,
    ready: during + 15_000,
    adhan: during + 30_000,
    name: 'تجربة',
    demo: true,
    variant: 'classic',
  };

  it.each<[string, Partial<Parameters<typeof widgetSourceAt>[0]>, CountdownSource | null, string]>([
    [
      'a running wind-down',
      {},
      { start: plan.windDownAt, ready: plan.stopWorkAt, adhan: plan.adhanAt, name: 'العصر' },
      'ring',
    ],
    ['before any wind-down', { now: plan.windDownAt - 1 }, null, 'ring'],
    ['the demo flag keeps real plans away', { demoActive: true }, null, 'ring'],
    ['no valid settings', { config: null }, null, 'classic'],
    ['strict mode off', { config: { ...config, strictMode: false } }, null, 'ring'],
    ['a preview wins over the plan and names its widget', { preview }, preview, 'classic'],
    [
      'a preview without a variant goes to the configured style',
      { preview: { ...preview, variant: undefined } },
      { ...preview, variant: undefined },
      'ring',
    ],
  ])('%s', (_name, input, expected, variant) => {
    const result = widgetSourceAt({ preview: null, config, demoActive: false, now: during, ...input });
    expect(result.source).toEqual(expected);
    expect(result.activeVariant).toBe(variant);
  });
});
