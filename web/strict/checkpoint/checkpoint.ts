// The ring checkpoint's rules, apart from its window: which countdown it asks about, when it is due, the
// hold that confirms getting up, its texts, and the answer with its stages (the emergency exit charged to
// the daily allowance, the stored answer, the host calls). The ring widget and the checkpoint window share
// the answer through storage ("salvek.ringAcknowledgement") and read it on each of their ticks.
import type { KeyValueStorage } from '../../frame/storage';
import type { AppConfig } from '../../prayer/config/model';
import { platformName } from '../../frame/platform';
import { readCoachingAppearance, SET_COACHING_BUBBLE, writeCoachingBubble } from '../coaching/bubble';
import { coachingMessages } from '../coaching/texts';
import { createPlanSpanMemo } from '../countdown/countdown';
import type { CountdownSource, StrictPreview } from '../preview';
import { EXITS_SPENT_TEXT, LEDGER_UNREADABLE_TEXT } from '../prayer-screen/texts';
import { readRingAcknowledgement, writeRingAcknowledgement, type AcknowledgementKind } from './acknowledgement';
import { LAST_CHECKPOINT_ERROR_KEY } from '../../frame/keys';

export const SET_RING_CHECKPOINT = 'set_ring_checkpoint';

/** A confirming hold lasts this long. */
export const HOLD_MS = 5000;
/** While due, the checkpoint asks for attention again this often. */
export const ATTENTION_REPEAT_MS = 45_000;
/** The thanks line after a confirmed getting-up stays this long. */
export const THANKS_MS = 6000;

export const checkpointTexts = Object.freeze({
  eyebrow: 'وقت القيام للصلاة',
  holdLabel: 'أنا قايم أهو، بسم الله',
  holdIdle: 'اضغط باستمرار ٥ ثوانٍ',
  holdRunning: 'كمّل الضغط… ',
  progressLabel: 'تأكيد القيام بالضغط المطول',
  note: 'إغلاق الرسالة لا يوقف العدّاد ولا يسجّل الصلاة.',
  emergency: 'خروج للضرورة',
  emergencyConfirm: 'تأكيد الخروج للضرورة',
  thanks: 'الحمد لله، ربنا يعينك.',
  saveFailed: 'تعذّر حفظ اختيارك؛ حاول مرة ثانية.',
  nativeFailed: `تعذّر إخفاء نافذة القيام في ${platformName}؛ حاول مرة ثانية.`,
  goLabel: 'خلصت الحمد لله.. أنا قايم أهو',
  goFailed: 'تعذّر حفظ القيام؛ حاول مجددًا.',
});

const arabicNumber = (n: number) => n.toLocaleString('ar-EG');

/** Hold progress 0..1 on the monotonic clock; 0 while no hold runs. */
export function holdProgress(holdStart: number | null, now: number): number {
  if (holdStart === null) return 0;
  return Math.min(1, Math.max(0, (now - holdStart) / HOLD_MS));
}

/** The small line of a hold button: the seconds still to hold while holding, else the instruction. */
export function holdHint(holding: boolean, progress: number): string {
  if (!holding) return checkpointTexts.holdIdle;
  return checkpointTexts.holdRunning + arabicNumber(Math.ceil((1 - progress) * (HOLD_MS / 1000)));
}

export interface CheckpointSourceInput {
  preview: StrictPreview | null;
  config: AppConfig | null;
  demoActive: boolean;
  now: number;
}

/**
 * The countdown the checkpoint asks about: a ring preview, else (strict mode with the ring, no prayer-screen
 * preview running) the first of today's plans whose stop-work instant has come and whose adhan is ahead.
 */
export function checkpointSourceAt({
  preview,
  config,
  demoActive,
  now,
}: CheckpointSourceInput): CountdownSource | null {
  if (preview?.variant === 'ring') return preview;
  if (!config || config.strictMode !== true || config.strictStyle !== 'ring' || demoActive) return null;
  return checkpointPlanAt(config, now);
}

// Four times a second with the same settings: the plans are built again only when they could answer
// differently (see createPlanSpanMemo).
const checkpointPlanAt = createPlanSpanMemo(
  (plan, now) => plan.stopWorkAt <= now && now < plan.adhanAt,
  (plan) => ({ start: plan.windDownAt, ready: plan.stopWorkAt, adhan: plan.adhanAt, name: 'الصلاة' }),
);

/** The next plan instant after the last plan answer (when it may change), or Infinity. */
export const checkpointSourceChangesAt = (): number => checkpointPlanAt.changesAt();

/** Due from the stop-work instant until the adhan, unless this countdown is answered. */
export function isCheckpointDue(source: CountdownSource | null, now: number, acknowledgedKey: unknown): boolean {
  return source !== null && source.ready <= now && now < source.adhan && acknowledgedKey !== source.start;
}

/** The heading: one of the built-in checkpoint texts, chosen by the countdown's start alone. */
export function checkpointHeading(start: number): string {
  const texts = coachingMessages.checkpoint;
  return texts[Math.abs(Math.floor(start / 1000)) % texts.length];
}

/** The paragraph under the heading: how long preparation lasts. */
export function checkpointParagraph(source: CountdownSource | null): string {
  if (source?.demo === true) {
    return `معاينة: ${arabicNumber(Math.round((source.adhan - source.ready) / 1000))} ثانية للتجهيز والوصول.`;
  }
  const minutes = source ? Math.max(1, Math.ceil((source.adhan - source.ready) / 60_000)) : 5;
  return `قدامك ${arabicNumber(minutes)} دقيقة تتوضى وتلبس وتوصل المسجد على الأذان.`;
}

// --- Answer ----------------------------------------------------------------------------------------

export type AnswerStage = 'usage' | 'save' | 'native';

export interface CheckpointError {
  at: number;
  stage: AnswerStage;
  detail: string;
  preview: boolean;
  start: number;
}

export interface AnswerDeps {
  now: () => number;
  storage: KeyValueStorage | null;
  config: AppConfig | null;
  /** The daily ledger's charge (`chargeCheckpointUnlock`). */
  charge: (start: number, at: number, config: AppConfig | null, preview: boolean) => Promise<void>;
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>;
}

export type AnswerOutcome = { ok: true } | { ok: false; stage: AnswerStage; message: string };

const ledgerTexts: readonly string[] = [EXITS_SPENT_TEXT, LEDGER_UNREADABLE_TEXT];

function errorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

/** What the user reads when a stage failed. */
function failureMessage(stage: AnswerStage, reason: unknown): string {
  if (stage === 'usage') {
    const text = errorText(reason);
    if (ledgerTexts.includes(text)) return text;
    // a ledger that is not JSON cannot be read; anything else failed to write
    return reason instanceof SyntaxError ? LEDGER_UNREADABLE_TEXT : checkpointTexts.saveFailed;
  }
  return stage === 'save' ? checkpointTexts.saveFailed : checkpointTexts.nativeFailed;
}

/**
 * Answers the checkpoint of `source`: "emergency" charges the day's allowance first (once per
 * countdown); then the answer is stored; then, for "going", the thanks line goes to the coaching bubble,
 * and the checkpoint window is hidden. A failed stage is stored as `CheckpointError` and its message
 * returned; nothing is retried.
 */
export async function answerCheckpoint(
  kind: AcknowledgementKind,
  source: CountdownSource,
  deps: AnswerDeps,
): Promise<AnswerOutcome> {
  const preview = source.demo === true;
  const now = deps.now();
  let stage: AnswerStage = 'usage';
  try {
    if (kind === 'emergency') await deps.charge(source.start, now, deps.config, preview);
    stage = 'save';
    await writeRingAcknowledgement({ key: source.start, kind, at: now }, deps.storage);
    stage = 'native';
    if (kind === 'going') {
      try {
        writeCoachingBubble(
          { text: checkpointTexts.thanks, until: now + THANKS_MS, variant: 'ring', start: source.start },
          deps.storage,
        );
        await deps.invoke(SET_COACHING_BUBBLE, {
          variant: 'ring',
          visible: true,
          shape: readCoachingAppearance(deps.storage).shape,
        });
      } catch {
        // the thanks line is a courtesy; the answer stands without it
      }
    }
    await deps.invoke(SET_RING_CHECKPOINT, { visible: false });
    return { ok: true };
  } catch (reason) {
    const record: CheckpointError = { at: now, stage, detail: errorText(reason), preview, start: source.start };
    try {
      deps.storage?.setItem(LAST_CHECKPOINT_ERROR_KEY, JSON.stringify(record));
    } catch {
      // the message on screen is what matters
    }
    return { ok: false, stage, message: failureMessage(stage, reason) };
  }
}

/**
 * The go button's confirm action: stores "going" for a countdown in preparation and hides the checkpoint
 * (that call's failure is ignored). A failed write rejects.
 */
export async function confirmGoing(
  source: CountdownSource | null,
  preparation: boolean,
  deps: Pick<AnswerDeps, 'now' | 'storage' | 'invoke'>,
): Promise<void> {
  if (!source || !preparation) return;
  await writeRingAcknowledgement({ key: source.start, kind: 'going', at: deps.now() }, deps.storage);
  await deps.invoke(SET_RING_CHECKPOINT, { visible: false }).catch(() => undefined);
}

/** Whether the ring shows the go button: in preparation, after an emergency answer of this countdown. */
export function showsGoButton(
  source: CountdownSource | null,
  preparation: boolean,
  storage: KeyValueStorage | null,
): boolean {
  if (!source || !preparation) return false;
  const answer = readRingAcknowledgement(storage);
  return answer !== null && answer.key === source.start && answer.kind === 'emergency';
}

export { LAST_CHECKPOINT_ERROR_KEY as CHECKPOINT_ERROR_KEY };
