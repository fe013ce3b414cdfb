// The stage of a plan's journey at an instant, whether the plan needs the user now, the snooze
// answer within its limits, and the stored answers map.
// The answer model stays although, under the strict preset, the main window gives no answer of its own.
import { pageStorage, readStoredText, writeStoredJson } from '../frame/storage';
import { isJsonObject } from './plain';
import type { DayPlan } from './plans';
import type { PhaseName } from './kinds';
import { SNOOZE_REFUSED_TEXT, phaseLabels } from './notices';
import { RESPONSES_STORAGE_KEY } from '../frame/keys';

export type { PhaseName };

export interface PlanPhase {
  label: string;
  at: number;
  phase: PhaseName;
  progress: number;
}

export type ResponseKind = 'going' | 'snoozed' | 'excuse';

// Stored as written by the main window and read without validation: any field may be missing or,
// in a hand-edited store, of the wrong type. The readers below treat a wrong type as missing.
export interface PrayerResponse {
  kind?: ResponseKind;
  until?: number;
  count?: number;
  updatedAt?: number;
  place?: 'home' | 'mosque';
  confirmAfter?: number;
}

export type ResponsesMap = Record<string, PrayerResponse>;

type PlanInstants = Pick<
  DayPlan,
  'windDownAt' | 'stopWorkAt' | 'arriveAt' | 'latestLeaveHomeAt' | 'estimatedIqamahAt' | 'latestStopWorkAt'
>;

function stageProgress(t: number, from: number, to: number): number {
  return (t - from) / Math.max(1, to - from);
}

export function planPhase(plan: PlanInstants, t: number): PlanPhase {
  if (t < plan.windDownAt) {
    return { label: phaseLabels.free, at: plan.windDownAt, phase: 'free', progress: 0 };
  }
  if (t < plan.stopWorkAt) {
    return {
      label: phaseLabels['wind-down'],
      at: plan.stopWorkAt,
      phase: 'wind-down',
      progress: stageProgress(t, plan.windDownAt, plan.stopWorkAt),
    };
  }
  if (t < plan.arriveAt) {
    return {
      label: phaseLabels.prepare,
      at: plan.arriveAt,
      phase: 'prepare',
      progress: stageProgress(t, plan.stopWorkAt, plan.arriveAt),
    };
  }
  if (t < plan.latestLeaveHomeAt) {
    return { label: phaseLabels.leave, at: plan.latestLeaveHomeAt, phase: 'leave', progress: 1 };
  }
  if (t < plan.estimatedIqamahAt) {
    return { label: phaseLabels.late, at: plan.estimatedIqamahAt, phase: 'late', progress: 1 };
  }
  return { label: phaseLabels.expired, at: t, phase: 'expired', progress: 1 };
}

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** The answer's kind when it is one of the three, else none (an answer holding only `confirmAfter`). */
export function responseKind(answer: PrayerResponse | null | undefined): ResponseKind | undefined {
  const kind = answer?.kind;
  return kind === 'going' || kind === 'snoozed' || kind === 'excuse' ? kind : undefined;
}

/** Snoozes used so far; a missing or unreadable count is 0. */
export function responseCount(answer: PrayerResponse | null | undefined): number {
  const count = finiteOr(answer?.count, 0);
  return count > 0 ? count : 0;
}

/** When a snooze ends; missing means it is already over. */
export function responseUntil(answer: PrayerResponse | null | undefined): number {
  return finiteOr(answer?.until, 0);
}

export function needsIntervention(plan: PlanInstants, t: number, answer: PrayerResponse | null | undefined): boolean {
  const kind = responseKind(answer);
  if (kind === 'going' || kind === 'excuse') return false;
  if (t < plan.stopWorkAt || t >= plan.estimatedIqamahAt) return false;
  if (kind === 'snoozed') return t >= responseUntil(answer);
  return true;
}

export interface SnoozeLimits {
  snooze: number;
  maxSnoozes: number;
}

export interface SnoozeAnswer {
  kind: 'snoozed';
  until: number;
  count: number;
  updatedAt: number;
}

/**
 * A new snooze answer, or null when the snooze is refused. The count carried by any earlier answer
 * counts, so a going answer does not reset the allowance; a snooze never reaches past the last
 * moment to stop work and still catch the iqamah.
 */
export function snoozeResponse(
  plan: Pick<DayPlan, 'latestStopWorkAt'>,
  t: number,
  config: SnoozeLimits,
  answer: PrayerResponse | null | undefined,
): SnoozeAnswer | null {
  const used = responseCount(answer);
  if (used >= config.maxSnoozes) return null;
  if (t >= plan.latestStopWorkAt) return null;
  const until = Math.min(t + config.snooze * 60_000, plan.latestStopWorkAt);
  if (!(until > t)) return null;
  return { kind: 'snoozed', until, count: used + 1, updatedAt: t };
}

export type SnoozeRequest = { ok: true; answer: SnoozeAnswer } | { ok: false; message: string };

/** `snoozeResponse` with the refusal the main window shows when no snooze is left. */
export function requestSnooze(
  plan: Pick<DayPlan, 'latestStopWorkAt'>,
  t: number,
  config: SnoozeLimits,
  answer: PrayerResponse | null | undefined,
): SnoozeRequest {
  const snoozed = snoozeResponse(plan, t, config, answer);
  return snoozed ? { ok: true, answer: snoozed } : { ok: false, message: SNOOZE_REFUSED_TEXT };
}

/**
 * The answers map as stored. An absent, unreadable or non-object value reads as an empty map;
 * entries are not validated (the readers above tolerate any field).
 */
export function parseResponses(text: string | null | undefined): ResponsesMap {
  if (typeof text !== 'string') return {};
  try {
    const value: unknown = JSON.parse(text);
    return isJsonObject(value) ? (value as ResponsesMap) : {};
  } catch {
    return {};
  }
}

export function readResponses(storage: Pick<Storage, 'getItem'> | null = pageStorage()): ResponsesMap {
  return parseResponses(readStoredText(storage, RESPONSES_STORAGE_KEY));
}

/** Writes the whole map; false when storage refused it (the caller keeps the map in memory). */
export function writeResponses(map: ResponsesMap, storage: Pick<Storage, 'setItem'> | null = pageStorage()): boolean {
  return writeStoredJson(RESPONSES_STORAGE_KEY, map, storage);
}

export { RESPONSES_STORAGE_KEY };
