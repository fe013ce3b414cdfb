// The arithmetic of the countdown widgets: which span counts now, where in its phase it is, how the ring
// fills, when the widget looks urgent and which moment deserves an attention signal.
import type { AppConfig } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import { buildDayPlans, type DayPlan } from '../../prayer/plans';
import { civilDateInZone } from '../../prayer/tz';
import { type CountdownSource, type StrictPreview, type WidgetVariant } from '../preview';

export interface CountdownState {
  /** True from `ready` on. */
  preparation: boolean;
  /** Ms to the end of the current phase, never below 0. */
  remaining: number;
  /** 0..1 through the current phase. */
  progress: number;
  urgent: boolean;
}

export const ATTENTION_TEST_MS = 4000;
export const URGENT_MAX_MS = 60_000;

/** The countdown at `t`, or null outside [start, adhan). */
export function countdownAt(source: CountdownSource | null, t: number): CountdownState | null {
  if (!source || t < source.start || t >= source.adhan) return null;
  const preparation = t >= source.ready;
  const phaseStart = preparation ? source.ready : source.start;
  const phaseEnd = preparation ? source.adhan : source.ready;
  const remaining = Math.max(0, phaseEnd - t);
  const length = Math.max(1, phaseEnd - phaseStart);
  const progress = Math.min(1, Math.max(0, (t - phaseStart) / length));
  return { preparation, remaining, progress, urgent: remaining <= Math.min(URGENT_MAX_MS, 0.2 * length) };
}

export interface RingStages {
  stage: 0 | 1 | 2;
  fills: [number, number, number];
}

/** The three arcs of the ring for a progress p: each a third, filled in turn. */
export function ringStages(p: number): RingStages {
  const q = Math.min(1, Math.max(0, Number.isFinite(p) ? p : 0));
  const stage = Math.min(2, Math.floor(3 * q)) as 0 | 1 | 2;
  const fill = (i: number) => Math.min(1, Math.max(0, 3 * q - i));
  return { stage, fills: [fill(0), fill(1), fill(2)] };
}

/** The clock's growth over the last 30 % of a phase: up to 4 % ("gentle") or 10 % ("clear"). */
export function attentionScale(progress: number, strength: 'gentle' | 'clear'): number {
  const factor = strength === 'clear' ? 0.1 : 0.04;
  return 1 + Math.min(1, Math.max(0, (progress - 0.7) / 0.3)) * factor;
}

export const ATTENTION_TEST_SCALE = 1.08;

/** The moment an attention signal belongs to; a new key means a new signal. */
export function attentionKey(
  source: Pick<CountdownSource, 'start'>,
  preparation: boolean,
  variant: WidgetVariant,
  stage: number,
): string {
  if (preparation) return `${source.start}:prepare`;
  return variant === 'ring' ? `${source.start}:work:${stage}` : `${source.start}:work`;
}

/** The latest attention test: the later of the one heard and the one stored. */
export function attentionTestAt(heard: number, stored: number): number {
  return Math.max(heard, stored, 0);
}

export function underAttentionTest(now: number, testAt: number): boolean {
  return now < testAt + ATTENTION_TEST_MS;
}

/** A move of an edge by less than this many device pixels does not show. */
export const VISIBLE_STEP_PX = 0.5;
/**
 * The arcs step by whole device pixels: each step runs their 0.25 s transition, whose frames cost the
 * window's whole software pipeline, so a slowly filling arc rests between steps twice as long as it would
 * at half a pixel (an arc moving a pixel or more per tick is retargeted on every tick, as before).
 */
export const ARC_STEP_PX = 1;

/**
 * The value to draw for `exact` while `shown` is drawn: `exact` when the change moves an edge by `stepPx`
 * device pixels or more (`devicePxPerUnit` device pixels per unit of the value) or when either value is
 * one of the `anchors` (ends drawn exactly, like an empty or a full arc), else `shown`. So between visible
 * steps no style changes and no transition starts again. Without a measured size every change shows.
 */
export function visibleStep(
  shown: number | null,
  exact: number,
  devicePxPerUnit: number,
  anchors: readonly number[] = [],
  stepPx: number = VISIBLE_STEP_PX,
): number {
  if (shown === null || shown === exact || !(devicePxPerUnit > 0)) return exact;
  if (anchors.includes(exact) || anchors.includes(shown)) return exact;
  // (a step of exactly the size counts, whatever the rounding of the subtraction)
  return Math.abs(exact - shown) * devicePxPerUnit >= stepPx - 1e-9 ? exact : shown;
}

/** The ring's fills to draw, each arc by `visibleStep` of `ARC_STEP_PX` with its ends (empty, full) drawn exactly. */
export function visibleFills(
  shown: readonly [number, number, number] | null,
  exact: readonly [number, number, number],
  devicePxPerFill: number,
): [number, number, number] {
  const step = (i: number) => visibleStep(shown ? shown[i] : null, exact[i], devicePxPerFill, [0, 1], ARC_STEP_PX);
  return [step(0), step(1), step(2)];
}

/** The clock text: whole minutes (not capped), a colon and two-digit seconds, seconds rounded up. */
export function formatWidgetClock(remainingMs: number | null): string {
  if (remainingMs === null) return '0:00';
  const s = Math.max(0, Math.ceil(remainingMs / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

type PlanList = (instant: number, config: AppConfig) => readonly DayPlan[];

/**
 * A memo of "the first plan at `now` that `matches`, as a source": the widgets ask it four times a second
 * with the same settings, and the answer changes only at a plan's wind-down, stop-work or adhan instant or
 * with the local date. An entry holds for one configuration object (the settings are read as one frozen
 * object per stored text), one local date and the instants from the one it was worked out at up to the
 * next of those instants; anything else builds the plans again. Configurations that are not frozen could
 * change under the memo and are never kept.
 */
export interface PlanSpanMemo {
  (config: AppConfig, now: number): CountdownSource | null;
  /** The next plan instant after the last answer (when the answer may change), or Infinity. */
  changesAt(): number;
}

export function createPlanSpanMemo(
  matches: (plan: DayPlan, now: number) => boolean,
  toSource: (plan: DayPlan) => CountdownSource,
  build: PlanList = buildDayPlans,
): PlanSpanMemo {
  let kept: { config: AppConfig; date: string; from: number; until: number; source: CountdownSource | null } | null =
    null;
  let changesAt = Infinity;
  const answer = (config: AppConfig, now: number) => {
    const { year, month, day } = civilDateInZone(now, config.timeZone);
    const date = `${year}-${month}-${day}`;
    if (kept && kept.config === config && kept.date === date && kept.from <= now && now < kept.until) {
      changesAt = kept.until;
      return kept.source;
    }
    const plans = build(now, config);
    const plan = plans.find((p) => matches(p, now));
    let until = Infinity;
    for (const p of plans) {
      for (const at of [p.windDownAt, p.stopWorkAt, p.adhanAt]) if (at > now && at < until) until = at;
    }
    const source = plan ? Object.freeze(toSource(plan)) : null;
    kept = Object.isFrozen(config) ? { config, date, from: now, until, source } : null;
    changesAt = until;
    return source;
  };
  return Object.assign(answer, { changesAt: () => changesAt });
}

/** The running plan's span at `now`: the first plan whose wind-down has begun and whose adhan is ahead. */
export const planSourceAt = createPlanSpanMemo(
  (plan, now) => plan.windDownAt <= now && now < plan.adhanAt,
  (plan) => ({
    start: plan.windDownAt,
    ready: plan.stopWorkAt,
    adhan: plan.adhanAt,
    name: arabicPrayerNames[plan.prayer],
  }),
);

export interface WidgetSourceInput {
  preview: StrictPreview | null;
  config: AppConfig | null;
  demoActive: boolean;
  now: number;
}

export interface WidgetSource {
  source: CountdownSource | null;
  /** The widget that counts it: the preview's variant, else the configured style, else classic. */
  activeVariant: string;
}

/** What a widget counts at `now`: a stored preview wins over a running plan. */
export function widgetSourceAt({ preview, config, demoActive, now }: WidgetSourceInput): WidgetSource {
  let plan: CountdownSource | null = null;
  if (!preview && config && config.strictMode === true && !demoActive) plan = planSourceAt(config, now);
  return { source: preview ?? plan, activeVariant: activeVariantOf(preview, config) };
}

/** The widget that counts: the preview's variant, else the configured style, else the classic widget. */
export function activeVariantOf(preview: StrictPreview | null, config: AppConfig | null): string {
  return preview?.variant ?? config?.strictStyle ?? 'classic';
}
