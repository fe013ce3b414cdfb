import { describe, expect, it } from 'vitest';

import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { validateConfig } from '../../prayer/config/validate';
import { CONFIG_KEY, readStoredConfig } from '../../prayer/config/storage';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { deepFreeze } from '../../prayer/plain';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import type { CountdownSource, StrictPreview } from '../preview';
import {
  attentionKey,
  attentionScale,
  countdownAt,
  createPlanSpanMemo,
  formatWidgetClock,
  ringStages,
  ARC_STEP_PX,
  visibleFills,
  visibleStep,
  widgetSourceAt,
} from './countdown';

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

describe('the plan span memo', () => {
  const cairo = deepFreeze(
    validateConfig({ ...copyOfDefaultConfig(), city: 'القاهرة', timeZone: 'Africa/Cairo', lead: 10 }) as AppConfig,
  );
  const windDown = (plan: DayPlan, now: number) => plan.windDownAt <= now && now < plan.adhanAt;
  const toSource = (plan: DayPlan): CountdownSource => ({
    start: plan.windDownAt,
    ready: plan.stopWorkAt,
    adhan: plan.adhanAt,
    name: plan.key,
  });
  const counted = () => {
    let builds = 0;
    const memo = createPlanSpanMemo(windDown, toSource, (instant, config) => {
      builds += 1;
      return buildDayPlans(instant, config);
    });
    return { memo, builds: () => builds };
  };
  const direct = (config: AppConfig, now: number) => {
    const plan = buildDayPlans(now, config).find((p) => windDown(p, now));
    return plan ? toSource(plan) : null;
  };
  const day = Date.parse('2026-03-10T00:00:00+02:00');
  const dhuhr = buildDayPlans(day + 12 * 3_600_000, cairo).find((p) => p.key === '2026-03-10:dhuhr') as DayPlan;

  it('answers as the plans do, minute by minute over two days, forwards and backwards', () => {
    const { memo, builds } = counted();
    const instants = Array.from({ length: 2 * 24 * 60 }, (_, i) => day + i * MIN + 17_000);
    for (const t of [...instants, ...instants.slice().reverse()]) expect(memo(cairo, t)).toEqual(direct(cairo, t));
    // forwards the plans are built once per span between instants that matter; backwards once per minute
    expect(builds()).toBeLessThan(instants.length + 60);
  });

  it.each<[string, number, (c: AppConfig) => AppConfig, number, number]>([
    ['the next tick of a wind-down', dhuhr.windDownAt + 1000, (c) => c, dhuhr.windDownAt + 1250, 1],
    ['an idle hour before it', dhuhr.windDownAt - 3_600_000, (c) => c, dhuhr.windDownAt - 1000, 1],
    ['the wind-down beginning', dhuhr.windDownAt - 250, (c) => c, dhuhr.windDownAt, 2],
    ['stop-work', dhuhr.stopWorkAt - 250, (c) => c, dhuhr.stopWorkAt, 2],
    ['the adhan', dhuhr.adhanAt - 250, (c) => c, dhuhr.adhanAt, 2],
    ['the clock set back', dhuhr.windDownAt + 5000, (c) => c, dhuhr.windDownAt + 4000, 2],
    ['the local date turning at midnight', day + 86_400_000 - 500, (c) => c, day + 86_400_000 + 500, 2],
    ['other settings', dhuhr.windDownAt + 1000, (c) => deepFreeze({ ...c, lead: 12 }), dhuhr.windDownAt + 1250, 2],
    ['settings that are not frozen', dhuhr.windDownAt + 1000, (c) => ({ ...c }), dhuhr.windDownAt + 1250, 2],
  ])('%s', (_name, first, change, second, expected) => {
    const { memo, builds } = counted();
    memo(cairo, first);
    const next = change(cairo);
    expect(memo(next, second)).toEqual(direct(next, second));
    expect(builds()).toBe(expected);
  });

  it('keeps one answer for one stored text of the settings and rebuilds for a new text', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: JSON.stringify(cairo) });
    const { memo, builds } = counted();
    const t = dhuhr.windDownAt + 1000;
    const first = memo(readStoredConfig(storage) as AppConfig, t);
    expect(memo(readStoredConfig(storage) as AppConfig, t + 250)).toBe(first);
    expect(builds()).toBe(1);
    storage.setItem(CONFIG_KEY, JSON.stringify({ ...cairo, lead: 20 }));
    const second = memo(readStoredConfig(storage) as AppConfig, t + 500);
    expect(builds()).toBe(2);
    expect(second?.start).toBe(dhuhr.windDownAt - 10 * MIN);
  });
});

describe('visible steps', () => {
  // the ring's arc: 38 CSS px for a 48-unit view box, one arc 2π·19/3 − 2 units long
  const pxPerFill = (dpr: number) => ((2 * Math.PI * 19) / 3 - 2) * (38 / 48) * dpr;

  it.each<[string, number | null, number, number, number[], number]>([
    ['nothing drawn yet', null, 0.3, 30, [], 0.3],
    ['a fortieth of a pixel', 0.3, 0.301, 30, [], 0.3],
    ['half a device pixel', 0.3, 0.3 + 0.5 / 30, 30, [], 0.3 + 0.5 / 30],
    ['the same step at scale 1.5', 0.3, 0.3 + 0.4 / 30, 45, [], 0.3 + 0.4 / 30],
    ['a small step onto an end', 0.999, 1, 30, [0, 1], 1],
    ['a small step off an empty arc (its round cap shows)', 0, 0.001, 30, [0, 1], 0.001],
    ['no measured size', 0.3, 0.301, 0, [], 0.301],
  ])('%s', (_name, shown, exact, px, anchors, expected) => {
    expect(visibleStep(shown, exact, px, anchors)).toBe(expected);
  });

  it.each([1, 1.5])(
    'a ten-minute wind-down at scale %d: the arcs step about once per device pixel, never lag a pixel and end full',
    (dpr) => {
      const ticks = (10 * MIN) / 250;
      let shown: [number, number, number] | null = null;
      let changes = 0;
      for (let i = 0; i <= ticks; i += 1) {
        const exact = ringStages(i / ticks).fills;
        const next = visibleFills(shown, exact, pxPerFill(dpr));
        if (shown && next.some((f, k) => f !== shown?.[k])) changes += 1;
        shown = next;
        for (let k = 0; k < 3; k += 1) expect(Math.abs(shown[k] - exact[k]) * pxPerFill(dpr)).toBeLessThan(ARC_STEP_PX);
      }
      expect(shown).toEqual([1, 1, 1]);
      const pixels = (3 * pxPerFill(dpr)) / ARC_STEP_PX;
      expect(changes).toBeGreaterThan(0.8 * pixels);
      // (each arc also steps off empty and onto full)
      expect(changes).toBeLessThanOrEqual(pixels + 6);
    },
  );

  it('a twenty-second preview moves its arcs on every tick', () => {
    const ticks = 20_000 / 250;
    let shown: [number, number, number] | null = null;
    for (let i = 0; i <= ticks; i += 1) {
      const next = visibleFills(shown, ringStages(i / ticks).fills, pxPerFill(1));
      if (shown) expect(next).not.toEqual(shown);
      shown = next;
    }
  });
});
