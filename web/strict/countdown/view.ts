// What a countdown widget shows and acts on at an instant, read afresh from shared storage: the page works
// it out on every tick and renders only when it differs from what is on screen, so a hidden widget with
// nothing to count costs a few storage reads per tick and no rendering.
import { pageStorage, type KeyValueStorage } from '../../frame/storage';
import { firstAfter } from '../../frame/ticks';
import { readStoredConfig } from '../../prayer/config/storage';
import { readAudioSelection } from '../audio/store';
import { acknowledgedKey } from '../checkpoint/acknowledgement';
import { showsGoButton } from '../checkpoint/checkpoint';
import {
  isNativeDemoActive,
  nativeDemoUntil,
  readAttentionTestAt,
  readStrictPreview,
  type CountdownSource,
  type WidgetVariant,
} from '../preview';
import {
  ATTENTION_TEST_SCALE,
  attentionKey,
  ATTENTION_TEST_MS,
  attentionScale,
  attentionTestAt,
  countdownAt,
  formatWidgetClock,
  planSourceAt,
  ringStages,
  underAttentionTest,
  visibleFills,
  visibleStep,
  widgetSourceAt,
} from './countdown';

export interface WidgetView {
  /** The span counted now (this widget's own), or null. */
  source: CountdownSource | null;
  preparation: boolean;
  clock: string;
  /** The ring's label: round(100 p). */
  percent: number;
  /** The arcs as drawn: each changes only by a visible step. */
  fills: [number, number, number];
  /** The clock's scale as drawn, by visible steps too. */
  scale: number;
  urgentLook: boolean;
  goButton: boolean;
  hasAudio: boolean;
  /** A preview is stored: the close button shows. */
  previewStart: number | null;
  previewAdhan: number | null;
  pastPreviewAdhan: boolean;
  activeVariant: string;
  /** The attention moment ('' without a countdown) and the attention test it was seen with. */
  attention: string;
  testAt: number;
  checkpointDue: boolean;
  /**
   * Whether the page ticks on the quarter second (counting, its own preview stored, or within a second of a
   * plan instant), else on the whole second.
   */
  quick: boolean;
  /**
   * While it does not tick quickly: the first instant after this one at which the view can read
   * differently without a storage change or an event (Infinity: none). Not part of what is shown.
   */
  wakeAt: number;
}

/** What sizes the drawing has now, in device pixels per unit: of an arc's fill, of the clock's scale. */
export interface DrawnSizes {
  devicePxPerFill: number;
  devicePxPerScale: number;
}

export interface WidgetViewInput {
  variant: WidgetVariant;
  now: number;
  /** The latest attention test heard as an event. */
  heardTestAt: number;
  sizes: DrawnSizes;
  storage?: KeyValueStorage | null;
  /** A test build's hold on real plans: only previews are counted while it lasts. */
  plansHeld?: boolean;
}

/** Ahead of a plan instant the idle widget ticks quickly, so that it finds a wind-down within 250 ms. */
const QUICK_LEAD_MS = 1000;

function planInstantWithin(now: number, ms: number): boolean {
  const at = planSourceAt.changesAt();
  return at > now && at - now <= ms;
}

const SCALE_ANCHORS = [1, attentionScale(1, 'gentle'), ATTENTION_TEST_SCALE];

/** The view at `now`; `shown` is the view on screen, from which the arcs and the scale move by visible steps. */
export function widgetViewAt(input: WidgetViewInput, shown: WidgetView | null): WidgetView {
  const { variant, now, sizes } = input;
  const storage = input.storage === undefined ? pageStorage() : input.storage;
  const ring = variant === 'ring';
  const preview = readStrictPreview(storage);
  const config = readStoredConfig(storage);
  const { source, activeVariant } = widgetSourceAt({
    preview,
    config,
    demoActive: input.plansHeld === true || isNativeDemoActive(now, storage),
    now,
  });
  const state = activeVariant === variant ? countdownAt(source, now) : null;
  const counted = state ? source : null;
  const ringProgress = state ? (state.preparation ? 1 : state.progress) : 0;
  const { stage, fills } = ringStages(ringProgress);
  const testAt = attentionTestAt(input.heardTestAt, readAttentionTestAt(storage));
  const underTest = underAttentionTest(now, testAt);
  const exactScale = underTest ? ATTENTION_TEST_SCALE : attentionScale(state?.progress ?? 0, 'gentle');
  const preparation = state?.preparation ?? false;
  const previewAdhan = preview?.adhan ?? null;
  const planChange = planSourceAt.changesAt();
  return {
    source: counted,
    preparation,
    clock: formatWidgetClock(state ? state.remaining : null),
    percent: Math.round(100 * ringProgress),
    fills: ring ? visibleFills(shown?.fills ?? null, fills, sizes.devicePxPerFill) : [0, 0, 0],
    scale: visibleStep(shown?.scale ?? null, exactScale, sizes.devicePxPerScale, SCALE_ANCHORS),
    urgentLook: (state?.urgent ?? false) || underTest || (ring && stage === 2),
    goButton: ring && showsGoButton(counted, preparation, storage),
    hasAudio: readAudioSelection(storage) !== null,
    previewStart: preview?.start ?? null,
    previewAdhan,
    pastPreviewAdhan: previewAdhan !== null && now >= previewAdhan,
    activeVariant,
    attention: counted && state ? attentionKey(counted, state.preparation, variant, stage) : '',
    testAt,
    checkpointDue: ring && counted !== null && preparation && acknowledgedKey(storage) !== counted.start,
    quick: state !== null || (preview !== null && activeVariant === variant) || planInstantWithin(now, QUICK_LEAD_MS),
    // Idle, the view moves only at these: the quick lead of the next plan instant (the plan found there,
    // the quick ticks), the lapse of a widget's demo flag, another widget's preview reaching its adhan and
    // the end of an attention test.
    wakeAt: firstAfter(now, [
      planChange - QUICK_LEAD_MS,
      planChange,
      nativeDemoUntil(storage),
      previewAdhan ?? -Infinity,
      testAt + ATTENTION_TEST_MS,
    ]),
  };
}

/** Whether two views show and do the same (when they would wake the page next is no part of it). */
export function sameView(a: WidgetView, b: WidgetView): boolean {
  return JSON.stringify({ ...a, wakeAt: 0 }) === JSON.stringify({ ...b, wakeAt: 0 });
}
