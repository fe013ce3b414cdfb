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
  ARC_STEP_PX,
  underAttentionTest,
  URGENT_MAX_MS,
  visibleFills,
  visibleStep,
  widgetSourceAt,
} from '../countdown/countdown';

export interface WidgetView {
  /** The span counted now (this widget's own), or null. */
  source: CountdownSource | null;
  preparation: boolean;
  clock: string;
  /** The ring's label: round(100 p). */
  percent: number;
  /** The arcs as drawn: each changes only by a visible step. */
  fills: [number, number, number];
  /**
   * Whether each arc's last change runs its transition: a jump of a few device pixels glides, a step of
   * about one pixel is drawn at once (its transition would be invisible and cost a frame at every vsync).
   */
  glides: [boolean, boolean, boolean];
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
   * The first instant after this one at which the view can read differently without a storage change or
   * an event (Infinity: none): while counting, the next turn of the clock's second (a quarter second while
   * an arc moves a pixel or more in that time), a ring stage, the urgent look or the phase's end; idle, a
   * plan instant, a demo flag's lapse, a preview's start or adhan, the end of an attention test. Not part of
   * what is shown.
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

/** While an arc moves at least a step in this time, the counting widget looks at its view this often. */
export const QUICK_LOOK_MS = 250;

/** An arc's change of at least this many device pixels runs its transition; a smaller one is drawn at once. */
export const ARC_GLIDE_PX = 2;

/** The first instant after `now` of the form `end` − k·`stepMs` (k a whole number): the grid ending at `end`. */
function nextOnGridEndingAt(end: number, stepMs: number, now: number): number {
  return end - (Math.ceil((end - now) / stepMs) - 1) * stepMs;
}

/**
 * While `state` counts `source`: the first instant after `now` at which the view can change by itself. The
 * clock turns at the phase's end less whole seconds, which is also when the phase ends; the ring's stages
 * and the urgent look begin at their own instants. The arcs and the clock's scale are looked at with the
 * clock (their steps of a pixel come a second late at most), or every quarter second on the same grid while
 * an arc moves a step or more in that time (a short preview), so that it moves in small steps.
 */
function countingChangesAt(
  source: CountdownSource,
  preparation: boolean,
  now: number,
  ring: boolean,
  devicePxPerFill: number,
): number {
  const phaseStart = preparation ? source.ready : source.start;
  const phaseEnd = preparation ? source.adhan : source.ready;
  const length = Math.max(1, phaseEnd - phaseStart);
  const instants = [
    nextOnGridEndingAt(phaseEnd, 1000, now),
    Math.ceil(phaseEnd - Math.min(URGENT_MAX_MS, 0.2 * length)),
  ];
  if (ring && !preparation) {
    instants.push(Math.ceil(phaseStart + length / 3), Math.ceil(phaseStart + (2 * length) / 3));
    // an arc fills in a third of the phase
    const pxPerLook = (devicePxPerFill * 3 * QUICK_LOOK_MS) / length;
    if (!(devicePxPerFill > 0) || pxPerLook >= ARC_STEP_PX)
      instants.push(nextOnGridEndingAt(phaseEnd, QUICK_LOOK_MS, now));
  }
  return firstAfter(now, instants);
}

/** Which arcs glide to `next` from `shown`: the ones that jump by ARC_GLIDE_PX or more (all, unmeasured). */
function glidesOf(
  shown: WidgetView | null,
  next: readonly [number, number, number],
  devicePxPerFill: number,
): [boolean, boolean, boolean] {
  const glide = (i: number) => {
    if (!shown) return true;
    // (an arc that does not change keeps its last answer, so that nothing else renders)
    if (shown.fills[i] === next[i]) return shown.glides[i];
    return !(devicePxPerFill > 0) || Math.abs(next[i] - shown.fills[i]) * devicePxPerFill >= ARC_GLIDE_PX - 1e-9;
  };
  return [glide(0), glide(1), glide(2)];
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
  const drawnFills: [number, number, number] = ring
    ? visibleFills(shown?.fills ?? null, fills, sizes.devicePxPerFill)
    : [0, 0, 0];
  const idleChanges = [
    planChange,
    nativeDemoUntil(storage),
    preview && activeVariant === variant ? preview.start : -Infinity,
    previewAdhan ?? -Infinity,
    testAt + ATTENTION_TEST_MS,
  ];
  return {
    source: counted,
    preparation,
    clock: formatWidgetClock(state ? state.remaining : null),
    percent: Math.round(100 * ringProgress),
    fills: drawnFills,
    glides: glidesOf(shown, drawnFills, sizes.devicePxPerFill),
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
    wakeAt: Math.min(
      firstAfter(now, idleChanges),
      counted ? countingChangesAt(counted, preparation, now, ring, sizes.devicePxPerFill) : Infinity,
    ),
  };
}

/** Whether two views show and do the same (when they would wake the page next is no part of it). */
export function sameView(a: WidgetView, b: WidgetView): boolean {
  return JSON.stringify({ ...a, wakeAt: 0 }) === JSON.stringify({ ...b, wakeAt: 0 });
}
