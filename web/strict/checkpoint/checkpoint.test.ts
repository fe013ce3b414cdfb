import { describe, expect, it, vi } from 'vitest';

import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import { COACHING_BUBBLE_KEY } from '../coaching/bubble';
import { coachingMessages } from '../coaching/texts';
import { chargeCheckpointUnlock, USAGE_KEY } from '../prayer-screen/session';
import { EXITS_SPENT_TEXT, LEDGER_UNREADABLE_TEXT } from '../prayer-screen/texts';
import type { StrictPreview } from '../preview';
import { RING_ACKNOWLEDGEMENT_KEY } from './acknowledgement';
import {
  answerCheckpoint,
  CHECKPOINT_ERROR_KEY,
  checkpointHeading,
  checkpointParagraph,
  checkpointSourceAt,
  checkpointTexts,
  confirmGoing,
  holdHint,
  holdProgress,
  isCheckpointDue,
  showsGoButton,
  type AnswerDeps,
} from './checkpoint';

const config: AppConfig = { ...copyOfDefaultConfig(), strictFinalDailyLimit: 1 };
const day = Date.parse('2026-01-15T08:00:00Z');
const dhuhr = buildDayPlans(day, config).find((p) => p.key === '2026-01-15:dhuhr') as DayPlan;
const planSource = { start: dhuhr.windDownAt, ready: dhuhr.stopWorkAt, adhan: dhuhr.adhanAt, name: 'الصلاة' };
const T0 = 1_000_000;
const ringPreview: StrictPreview = {
  start: T0,
  ready: T0 + 20_000,
  adhan: T0 + 35_000,
  name: 'تجربة',
  demo: true,
  variant: 'ring',
};

describe('the countdown the checkpoint asks about', () => {
  const during = dhuhr.stopWorkAt + 1000;
  it.each<[string, Parameters<typeof checkpointSourceAt>[0], unknown]>([
    ['a ring preview', { preview: ringPreview, config, demoActive: true, now: T0 }, ringPreview],
    [
      'the running plan from its stop-work instant',
      { preview: null, config, demoActive: false, now: dhuhr.stopWorkAt },
      planSource,
    ],
    ['no plan during the wind-down', { preview: null, config, demoActive: false, now: dhuhr.stopWorkAt - 1 }, null],
    ['no plan at the adhan', { preview: null, config, demoActive: false, now: dhuhr.adhanAt }, null],
    [
      'a classic preview leaves the plan to count',
      { preview: { ...ringPreview, variant: 'classic' }, config, demoActive: false, now: during },
      planSource,
    ],
    ['nothing while a prayer-screen preview runs', { preview: null, config, demoActive: true, now: during }, null],
    [
      'nothing with the classic style',
      { preview: null, config: { ...config, strictStyle: 'classic' }, demoActive: false, now: during },
      null,
    ],
    [
      'nothing without strict mode',
      { preview: null, config: { ...config, strictMode: false }, demoActive: false, now: during },
      null,
    ],
    ['nothing without a configuration', { preview: null, config: null, demoActive: false, now: during }, null],
  ])('%s', (_name, input, expected) => {
    expect(checkpointSourceAt(input)).toEqual(expected);
  });

  it('never finds a plan without preparation time', () => {
    const none: AppConfig = {
      ...config,
      mosques: [{ ...config.mosques[0], prepare: 0, travel: 0 }],
      early: 0,
    };
    const plan = buildDayPlans(day, none).find((p) => p.key === dhuhr.key) as DayPlan;
    expect(plan.stopWorkAt).toBe(plan.adhanAt);
    for (const now of [plan.windDownAt, plan.stopWorkAt - 1, plan.stopWorkAt, plan.adhanAt]) {
      expect(checkpointSourceAt({ preview: null, config: none, demoActive: false, now })).toBeNull();
    }
  });
});

describe('due', () => {
  it.each<[string, number, unknown, boolean]>([
    ['before ready', T0 + 19_999, undefined, false],
    ['from ready', T0 + 20_000, undefined, true],
    ['just before the adhan', T0 + 34_999, undefined, true],
    ['at the adhan', T0 + 35_000, undefined, false],
    ['answered for this countdown', T0 + 25_000, T0, false],
    ['an answer of another countdown', T0 + 25_000, T0 - 1, true],
    ['an answer key as text is not this countdown', T0 + 25_000, String(T0), true],
  ])('%s', (_name, now, key, due) => {
    expect(isCheckpointDue(ringPreview, now, key)).toBe(due);
  });

  it('is never due without a countdown', () => {
    expect(isCheckpointDue(null, T0, undefined)).toBe(false);
  });
});

describe('hold and texts', () => {
  it.each([
    [null, 10_000, 0],
    [1000, 500, 0],
    [1000, 1000, 0],
    [1000, 3500, 0.5],
    [1000, 5900, 0.98],
    [1000, 6000, 1],
    [1000, 60_000, 1],
  ])('holdProgress(%s, %s) = %s', (start, now, expected) => {
    expect(holdProgress(start, now)).toBeCloseTo(expected, 10);
  });

  it.each([
    [false, 0, 'اضغط باستمرار ٥ ثوانٍ'],
    [true, 0, 'كمّل الضغط… ٥'],
    [true, 0.01, 'كمّل الضغط… ٥'],
    [true, 0.2, 'كمّل الضغط… ٤'],
    [true, 0.98, 'كمّل الضغط… ١'],
  ])('the small line while holding %s at %s', (holding, progress, text) => {
    expect(holdHint(holding, progress)).toBe(text);
  });

  it('takes its heading from the countdown start alone, in the texts’ order', () => {
    const texts = coachingMessages.checkpoint;
    expect([0, 1000, 2999, 3000, 7000, -1000, -5001].map(checkpointHeading)).toEqual([
      texts[0],
      texts[1],
      texts[2],
      texts[3],
      texts[3],
      texts[1],
      texts[2],
    ]);
  });

  it.each([
    ['the short preview', ringPreview, 'معاينة: ١٥ ثانية للتجهيز والوصول.'],
    ['a plan of five minutes', planSource, 'قدامك ٥ دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.'],
    [
      'a plan of 90 seconds rounds up',
      { ...planSource, adhan: planSource.ready + 90_000 },
      'قدامك ٢ دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.',
    ],
    [
      'a plan of a few seconds says one minute',
      { ...planSource, adhan: planSource.ready + 5000 },
      'قدامك ١ دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.',
    ],
    ['no countdown', null, 'قدامك ٥ دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.'],
  ])('the paragraph for %s', (_name, source, text) => {
    expect(checkpointParagraph(source)).toBe(text);
  });

  it('names the build’s platform when hiding fails', () => {
    expect(checkpointTexts.nativeFailed).toBe('تعذّر إخفاء نافذة القيام في لينكس؛ حاول مرة ثانية.');
  });
});

describe('the answer', () => {
  const NOON = Date.parse('2026-01-15T10:00:00Z');
  const source = { ...planSource, start: NOON - 600_000, ready: NOON - 300_000, adhan: NOON + 300_000 };

  function setup(over: Partial<AnswerDeps> = {}, initial: Record<string, string> = {}) {
    const storage = new MemoryStorage(initial);
    const invoke = vi.fn(async (_command: string, _args: Record<string, unknown>) => null as unknown);
    const deps: AnswerDeps = {
      now: () => NOON,
      storage,
      config,
      charge: (start, at, c, preview) => chargeCheckpointUnlock(start, at, c, preview, storage),
      invoke,
      ...over,
    };
    return { storage, invoke: (over.invoke as typeof invoke) ?? invoke, deps };
  }
  const stored = (storage: MemoryStorage, key: string) => JSON.parse(storage.getItem(key) ?? 'null');

  it('"going": stores the answer, shows the thanks line in the ring’s bubble and hides the checkpoint', async () => {
    const { storage, invoke, deps } = setup({}, { 'salvek.coachingAppearance': '{"shape":"speech"}' });
    expect(await answerCheckpoint('going', source, deps)).toEqual({ ok: true });
    expect(stored(storage, RING_ACKNOWLEDGEMENT_KEY)).toEqual({ key: source.start, kind: 'going', at: NOON });
    expect(stored(storage, COACHING_BUBBLE_KEY)).toEqual({
      text: 'الحمد لله، ربنا يعينك.',
      until: NOON + 6000,
      variant: 'ring',
      start: source.start,
    });
    expect(invoke.mock.calls).toEqual([
      ['set_coaching_bubble', { variant: 'ring', visible: true, shape: 'speech' }],
      ['set_ring_checkpoint', { visible: false }],
    ]);
    expect(storage.getItem(USAGE_KEY)).toBeNull();
  });

  it('"emergency": one ledger entry for the countdown, even when answered again after a failed hide', async () => {
    let hide = 0;
    const invoke = vi.fn(async (command: string) => {
      if (command === 'set_ring_checkpoint' && hide++ === 0) throw new Error('checkpoint not found');
      return null;
    });
    const { storage, deps } = setup({ invoke });
    const first = await answerCheckpoint('emergency', source, deps);
    expect(first).toEqual({ ok: false, stage: 'native', message: checkpointTexts.nativeFailed });
    expect(stored(storage, CHECKPOINT_ERROR_KEY)).toEqual({
      at: NOON,
      stage: 'native',
      detail: 'checkpoint not found',
      preview: false,
      start: source.start,
    });
    expect(stored(storage, RING_ACKNOWLEDGEMENT_KEY)).toMatchObject({ key: source.start, kind: 'emergency' });
    expect(await answerCheckpoint('emergency', source, deps)).toEqual({ ok: true });
    expect(stored(storage, USAGE_KEY)).toEqual([
      { at: NOON, key: `checkpoint:${source.start}`, method: 'confirm', minutes: 0 },
    ]);
    expect(invoke.mock.calls.map(([c]) => c)).toEqual(['set_ring_checkpoint', 'set_ring_checkpoint']);
  });

  it.each<[string, Record<string, string>, Partial<AnswerDeps>, string, string]>([
    [
      'the allowance is spent',
      { [USAGE_KEY]: JSON.stringify([{ at: NOON - 60_000, key: '2026-01-15:fajr' }]) },
      {},
      'usage',
      EXITS_SPENT_TEXT,
    ],
    ['the ledger is not a list', { [USAGE_KEY]: '{"a":1}' }, {}, 'usage', LEDGER_UNREADABLE_TEXT],
    ['the ledger is not JSON', { [USAGE_KEY]: 'nope' }, {}, 'usage', LEDGER_UNREADABLE_TEXT],
    [
      'the ledger cannot be written',
      {},
      { charge: async () => Promise.reject(new DOMException('full', 'QuotaExceededError')) },
      'usage',
      checkpointTexts.saveFailed,
    ],
  ])('an emergency refused because %s leaves the checkpoint due', async (_name, initial, over, stage, message) => {
    const { storage, invoke, deps } = setup(over, initial);
    expect(await answerCheckpoint('emergency', source, deps)).toEqual({ ok: false, stage, message });
    expect(storage.getItem(RING_ACKNOWLEDGEMENT_KEY)).toBeNull();
    expect(stored(storage, CHECKPOINT_ERROR_KEY)).toMatchObject({ stage, preview: false, start: source.start });
    expect(invoke).not.toHaveBeenCalled();
  });

  it('a refused answer write is stage "save" and calls the host for nothing', async () => {
    const { storage, invoke, deps } = setup();
    storage.refusedKeys.add(RING_ACKNOWLEDGEMENT_KEY);
    expect(await answerCheckpoint('going', source, deps)).toEqual({
      ok: false,
      stage: 'save',
      message: 'تعذّر حفظ اختيارك؛ حاول مرة ثانية.',
    });
    expect(stored(storage, CHECKPOINT_ERROR_KEY)).toMatchObject({ stage: 'save', at: NOON });
    expect(invoke).not.toHaveBeenCalled();
  });

  it('a failed bubble does not fail a "going" answer', async () => {
    const invoke = vi.fn(async (command: string) => {
      if (command === 'set_coaching_bubble') throw new Error('timer not found');
      return null;
    });
    const { storage, deps } = setup({ invoke });
    storage.refusedKeys.add(COACHING_BUBBLE_KEY);
    expect(await answerCheckpoint('going', source, deps)).toEqual({ ok: true });
    expect(invoke.mock.calls.map(([c]) => c)).toEqual(['set_ring_checkpoint']);
  });

  it('a preview’s exit goes to the preview ledger and is recorded as a preview when it fails', async () => {
    const preview = { ...ringPreview, start: NOON - 25_000, ready: NOON - 5000, adhan: NOON + 10_000 };
    const { storage, deps } = setup({}, { [USAGE_KEY]: '[]' });
    expect(await answerCheckpoint('emergency', preview, deps)).toEqual({ ok: true });
    expect(storage.getItem(USAGE_KEY)).toBe('[]');
    expect(stored(storage, 'salvek.checkpointPreviewUsage')).toHaveLength(1);

    storage.refusedKeys.add(RING_ACKNOWLEDGEMENT_KEY);
    await answerCheckpoint('going', preview, deps);
    expect(stored(storage, CHECKPOINT_ERROR_KEY)).toMatchObject({ stage: 'save', preview: true });
  });
});

describe('the go button', () => {
  const storage = () =>
    new MemoryStorage({ [RING_ACKNOWLEDGEMENT_KEY]: JSON.stringify({ key: T0, kind: 'emergency', at: T0 + 21_000 }) });

  it.each<[string, boolean, unknown, boolean]>([
    ['in preparation after an emergency exit of this countdown', true, { key: T0, kind: 'emergency' }, true],
    ['not in the work phase', false, { key: T0, kind: 'emergency' }, false],
    ['not after "going"', true, { key: T0, kind: 'going' }, false],
    ['not for another countdown’s exit', true, { key: T0 + 1, kind: 'emergency' }, false],
    ['not without an answer', true, null, false],
  ])('shows %s', (_name, preparation, answer, shown) => {
    const s = new MemoryStorage(answer ? { [RING_ACKNOWLEDGEMENT_KEY]: JSON.stringify(answer) } : {});
    expect(showsGoButton(ringPreview, preparation, s)).toBe(shown);
  });

  it('confirming stores "going" and hides the checkpoint, ignoring the host’s failure', async () => {
    const s = storage();
    const invoke = vi.fn(async () => Promise.reject(new Error('checkpoint not found')));
    await confirmGoing(ringPreview, true, { now: () => T0 + 30_000, storage: s, invoke });
    expect(JSON.parse(s.getItem(RING_ACKNOWLEDGEMENT_KEY)!)).toEqual({ key: T0, kind: 'going', at: T0 + 30_000 });
    expect(invoke).toHaveBeenCalledWith('set_ring_checkpoint', { visible: false });
    expect(showsGoButton(ringPreview, true, s)).toBe(false);
  });

  it('confirming does nothing outside preparation and fails when the answer cannot be stored', async () => {
    const s = storage();
    const invoke = vi.fn(async () => null);
    await confirmGoing(ringPreview, false, { now: () => T0, storage: s, invoke });
    await confirmGoing(null, true, { now: () => T0, storage: s, invoke });
    expect(invoke).not.toHaveBeenCalled();
    expect(showsGoButton(ringPreview, true, s)).toBe(true);
    s.refusedKeys.add(RING_ACKNOWLEDGEMENT_KEY);
    await expect(confirmGoing(ringPreview, true, { now: () => T0, storage: s, invoke })).rejects.toThrow();
    expect(invoke).not.toHaveBeenCalled();
  });
});
