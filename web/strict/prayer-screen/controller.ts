// What the prayer screen's host derives on every render: which plan the screen is for, what the
// native host is told, and the plan of a preview.
import { readStoredJsonOrNull } from '../../frame/storage';
import { firstAfter } from '../../frame/ticks';
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import type { DayPlan } from '../../prayer/plans';
import { STRICT_PREVIEW_KEY } from '../preview';
import type { SessionMap, SessionStatus, StrictFinalSession } from './session';

/**
 * The plan the screen is for: the first of yesterday's plans and then `plans` whose adhan has come,
 * whose journey (the stored session's end, else the plan's) has not ended, that has no record and
 * whose session is not done. None when the screen is off.
 */
export function findCandidate(
  plans: readonly DayPlan[],
  yesterday: readonly DayPlan[],
  clock: number,
  sessions: Readonly<SessionMap>,
  records: Readonly<Record<string, unknown>>,
  seeking: boolean,
): DayPlan | null {
  if (!seeking) return null;
  for (const plan of [...yesterday, ...plans]) {
    if (plan.adhanAt > clock) continue;
    const session = Object.prototype.hasOwnProperty.call(sessions, plan.key) ? sessions[plan.key] : undefined;
    if (clock >= (session ? session.end : plan.availableAgainAt)) continue;
    if (Object.prototype.hasOwnProperty.call(records, plan.key)) continue;
    if (session?.done) continue;
    return plan;
  }
  return null;
}

export interface FinalFocusRequest {
  endMs: number;
  pauseUntilMs: number;
}

/** The request for the native host; a preview's instants are mapped back to the real clock. */
export function finalFocusRequest(
  active: boolean,
  session: StrictFinalSession | null,
  status: SessionStatus,
  offset: number,
): FinalFocusRequest {
  if (!active || !session) return { endMs: 0, pauseUntilMs: 0 };
  return {
    endMs: session.end - offset,
    pauseUntilMs: status === 'paused' ? session.pauseUntil - offset : 0,
  };
}

/**
 * The plan of a prayer-screen preview: the first plan whose journey is still ahead, moved so that its
 * adhan is now; none when the day has no such plan.
 */
export function previewPlanFrom(plans: readonly DayPlan[], now: number): DayPlan | null {
  const plan = plans.find((p) => p.availableAgainAt > now);
  if (!plan) return null;
  const shift = now - plan.adhanAt;
  const copy: DayPlan = { ...plan, adhanAt: now, availableAgainAt: plan.availableAgainAt + shift };
  if (plan.endsAt !== undefined) copy.endsAt = plan.endsAt + shift;
  return copy;
}

/**
 * The first instant after `instant` at which the screen host's clock key (the minute of the clock and of
 * the virtual clock `instant + offset`, the candidate, the session's status) can change: a new minute of
 * either clock, an adhan or the end of a journey of `plans` (the candidate), the end or the pause's end of
 * a session (on either clock), the stored widget preview's adhan. Conservative: a listed instant may
 * change nothing. `stepMs` is the key's step of time (a hidden window's key counts quarter hours).
 */
export function finalClockChangesAt(
  instant: number,
  offset: number,
  plans: readonly DayPlan[],
  sessions: readonly StrictFinalSession[],
  stored: unknown = readStoredJsonOrNull(STRICT_PREVIEW_KEY),
  stepMs = 60_000,
): number {
  const nextMinute = (at: number) => Math.floor(at / stepMs) * stepMs + stepMs;
  const instants = [nextMinute(instant), nextMinute(instant + offset) - offset];
  for (const plan of plans) instants.push(plan.adhanAt, plan.availableAgainAt);
  for (const session of sessions) {
    instants.push(session.end, session.pauseUntil, session.end - offset, session.pauseUntil - offset);
  }
  const adhan = isJsonObject(stored) ? own(stored, 'adhan') : undefined;
  if (isFiniteNumber(adhan)) instants.push(adhan);
  return firstAfter(instant, instants);
}

/**
 * Whether a widget preview really runs: the root says so and the stored preview's adhan is still
 * ahead. A lost end-of-preview event therefore never keeps the real screen away.
 */
export function widgetPreviewRunning(
  rootSays: boolean,
  now: number,
  stored: unknown = readStoredJsonOrNull(STRICT_PREVIEW_KEY),
): boolean {
  if (!rootSays || !isJsonObject(stored)) return false;
  const adhan = own(stored, 'adhan');
  return isFiniteNumber(adhan) && now < adhan;
}
