// Each prayer of a date as a journey: wind down, stop work, leave, arrive, adhan, iqamah, back.
//
// A plan is keyed by the civil date it was solved for, not by the date its adhan falls on: in
// summer at high latitudes isha can fall after local midnight (Oslo, 21 June: 00:12 on 22 June),
// and keying it by the adhan's date would give two plans in one list the same key and hide it
// from the lookup of either date. For the same reason the plan list also carries the previous
// date's plans whose adhan is still ahead, so such an isha survives local midnight.
import type { AppConfig, Mosque } from './config/model';
import { type PrayerId, prayerIds } from './config/model';
import { findMethod, resolveMethod } from './methods';
import { prayerTimesForDate, type TimeName } from './times';
import type { Coordinates, DayPrayerTimes, MethodParameters } from './times';
import { civilDateInZone, civilFromDays, daysFromCivil, type CivilDate } from './tz';
import { dateKeyOf, namesRealDate, parseDateKey } from './dates';
import { cloneJson, deepFreeze } from './plain';

export interface JourneyInstants {
  windDownAt: number;
  stopWorkAt: number;
  leaveHomeAt: number;
  arriveAt: number;
  adhanAt: number;
  estimatedIqamahAt: number;
  latestStopWorkAt: number;
  latestLeaveHomeAt: number;
  availableAgainAt: number;
}

export interface DayPlan extends JourneyInstants {
  mosque: Mosque;
  prayer: PrayerId;
  endsAt?: number;
  dateKey: string;
  key: string;
}

export interface JourneyInput {
  adhan: number;
  preparationMinutes: number;
  travelMinutes: number;
  arriveEarlyMinutes: number;
  windDownMinutes: number;
  iqamahOffsetMinutes: number;
  congregationMinutes: number;
  returnMinutes: number;
}

// The order in which the durations are checked, and so which one a bad input reports.
const durationFields = [
  'preparationMinutes',
  'travelMinutes',
  'arriveEarlyMinutes',
  'windDownMinutes',
  'iqamahOffsetMinutes',
  'congregationMinutes',
  'returnMinutes',
] as const;

// The range of instants a Date can hold.
const MAX_INSTANT = 8.64e15;

export function buildJourney(input: JourneyInput): JourneyInstants {
  for (const field of durationFields) {
    const value: unknown = input[field];
    if (typeof value !== 'number' || !Number.isFinite(value) || value < 0) {
      throw new Error(`Invalid duration: ${field}`);
    }
  }
  const adhan: unknown = input.adhan;
  if (typeof adhan !== 'number' || !Number.isFinite(adhan) || Math.abs(adhan) > MAX_INSTANT) {
    throw new Error('Invalid adhan time');
  }
  const arrive = -input.arriveEarlyMinutes;
  const leave = arrive - input.travelMinutes;
  const stop = leave - input.preparationMinutes;
  const iqamah = input.iqamahOffsetMinutes;
  const at = (offsetMinutes: number) => adhan + Math.trunc(offsetMinutes * 60_000);
  return {
    windDownAt: at(stop - input.windDownMinutes),
    stopWorkAt: at(stop),
    leaveHomeAt: at(leave),
    arriveAt: at(arrive),
    adhanAt: adhan,
    estimatedIqamahAt: at(iqamah),
    latestStopWorkAt: at(iqamah - input.travelMinutes - input.preparationMinutes),
    latestLeaveHomeAt: at(iqamah - input.travelMinutes),
    availableAgainAt: at(iqamah + input.congregationMinutes + input.returnMinutes),
  };
}

export function usesCustomMosques(config: Pick<AppConfig, 'useCustomMosques' | 'mosques'>): boolean {
  return typeof config.useCustomMosques === 'boolean' ? config.useCustomMosques : config.mosques.length > 1;
}

export interface JourneySplit {
  prepare: number;
  travel: number;
}

/**
 * Preparation and travel of a mosque. An older mosque may hold both as one figure,
 * `journeyMinutes`; its stored `prepare` and `travel` then only set the ratio, and both parts
 * stay within 0 to 120 minutes.
 */
export function splitJourneyMinutes(mosque: Pick<Mosque, 'prepare' | 'travel' | 'journeyMinutes'>): JourneySplit {
  const total = mosque.journeyMinutes;
  if (total === undefined) return { prepare: mosque.prepare, travel: mosque.travel };
  const sum = mosque.prepare + mosque.travel;
  const share = sum > 0 ? Math.floor((total * mosque.prepare) / sum + 0.5) : Math.min(2, total);
  const prepare = Math.max(0, total - 120, Math.min(120, total, share));
  return { prepare, travel: total - prepare };
}

export function simpleJourneyOf(config: Pick<AppConfig, 'simpleJourney' | 'mosques'>): JourneySplit {
  const simple = config.simpleJourney;
  if (simple) return { prepare: simple.prepare, travel: simple.travel };
  return splitJourneyMinutes(config.mosques[0]);
}

export const DEFAULT_MOSQUE_NAME = 'المسجد الافتراضي';

type MosqueConfig = Pick<AppConfig, 'useCustomMosques' | 'mosques' | 'mosqueByPrayer' | 'simpleJourney'>;

/** The mosque record a prayer's plan uses; its `journeyMinutes` is always absent. */
export function mosqueForPrayer(config: MosqueConfig, prayer: PrayerId): Mosque {
  if (usesCustomMosques(config)) {
    const wanted = config.mosqueByPrayer[prayer];
    const source = config.mosques.find((m) => m.id === wanted) ?? config.mosques[0];
    const { journeyMinutes: _combined, ...rest } = source;
    return { ...rest, ...splitJourneyMinutes(source) };
  }
  const { journeyMinutes: _combined, ...first } = config.mosques[0];
  const simple = simpleJourneyOf(config);
  return {
    ...first,
    name: DEFAULT_MOSQUE_NAME,
    prepare: simple.prepare,
    travel: simple.travel,
    returnMinutes: simple.travel,
  };
}

// --- Day plans -------------------------------------------------------------------------------

// What ends each prayer's time; isha's end lies on the next date.
const endOfPrayer: Record<PrayerId, { time: TimeName; nextDay: boolean }> = {
  fajr: { time: 'sunrise', nextDay: false },
  dhuhr: { time: 'asr', nextDay: false },
  asr: { time: 'maghrib', nextDay: false },
  maghrib: { time: 'isha', nextDay: false },
  isha: { time: 'fajr', nextDay: true },
};

type PlanConfig = Pick<
  AppConfig,
  | 'latitude'
  | 'longitude'
  | 'timeZone'
  | 'method'
  | 'hanafi'
  | 'offsets'
  | 'lead'
  | 'early'
  | 'useCustomMosques'
  | 'simpleJourney'
  | 'mosques'
  | 'mosqueByPrayer'
>;

function methodParameters(config: PlanConfig): MethodParameters {
  const coordinates: Coordinates = { latitude: config.latitude, longitude: config.longitude };
  const method = resolveMethod(config.method, config.hanafi) ?? findMethod('egyptian');
  if (!method) throw new Error('egyptian method missing');
  const params = method.resolve(coordinates);
  const manualOffsets: Record<string, number> = { ...params.manualOffsets };
  // The five per-prayer offsets replace the method's own; further keys of the map are ignored.
  for (const id of prayerIds) manualOffsets[id] = config.offsets[id];
  return { ...params, manualOffsets };
}

function timeOf(day: DayPrayerTimes, name: TimeName): number | undefined {
  const value = (day.times as Partial<Record<TimeName, number>>)[name];
  return typeof value === 'number' ? value : undefined;
}

/** One date's plans in prayer order; `next` is the following date's times, for isha's end. */
function plansOfDay(
  config: PlanConfig,
  date: CivilDate,
  day: DayPrayerTimes,
  next: DayPrayerTimes | undefined,
): DayPlan[] {
  const dateKey = dateKeyOf(date);
  const custom = usesCustomMosques(config);
  const plans: DayPlan[] = [];
  for (const prayer of prayerIds) {
    const adhan = timeOf(day, prayer);
    if (adhan === undefined) continue;
    const mosque = mosqueForPrayer(config, prayer);
    const journey = buildJourney({
      adhan,
      preparationMinutes: mosque.prepare,
      travelMinutes: mosque.travel,
      arriveEarlyMinutes: custom ? config.early : 0,
      windDownMinutes: config.lead,
      iqamahOffsetMinutes: mosque.iqamah[prayer],
      congregationMinutes: mosque.congregation,
      returnMinutes: mosque.returnMinutes,
    });
    const end = endOfPrayer[prayer];
    const endSource = end.nextDay ? next : day;
    const endsAt = endSource ? timeOf(endSource, end.time) : undefined;
    const key = `${dateKey}:${prayer}`;
    plans.push(
      endsAt === undefined
        ? { ...journey, mosque, prayer, dateKey, key }
        : { ...journey, mosque, prayer, endsAt, dateKey, key },
    );
  }
  return plans;
}

interface PlanDays {
  /** plans of the date before, in prayer order, for carrying over those still ahead */
  previous: readonly DayPlan[];
  latestPreviousAdhan: number;
  /** plans of the date itself and of the next date, in list order */
  current: readonly DayPlan[];
  /** plans of the date itself */
  date: readonly DayPlan[];
}

// Plans depend only on these fields; every other field of the configuration leaves them alone.
const planFields = [
  'latitude',
  'longitude',
  'timeZone',
  'method',
  'hanafi',
  'offsets',
  'lead',
  'early',
  'useCustomMosques',
  'simpleJourney',
  'mosques',
  'mosqueByPrayer',
] as const satisfies readonly (keyof PlanConfig)[];

function planCacheText(config: PlanConfig): string {
  return JSON.stringify(planFields.map((field) => config[field]));
}

/** A private copy of the fields plans read: cached plans are frozen and must not hold the caller's objects. */
function planConfigCopy(config: PlanConfig): PlanConfig {
  const copy: Partial<Record<keyof PlanConfig, unknown>> = {};
  for (const field of planFields) if (config[field] !== undefined) copy[field] = cloneJson(config[field]);
  return copy as PlanConfig;
}

// The widget windows rebuild plans on every 250 ms tick, the calendar export once per exported
// day: keep the solved days of recent (configuration, date) pairs. Cached plans are frozen, since
// every caller shares them.
const CACHE_LIMIT = 128;
const planCache = new Map<string, PlanDays>();

function solvePlanDays(shared: PlanConfig, date: CivilDate): PlanDays {
  const config = planConfigCopy(shared);
  const params = methodParameters(config);
  const coordinates: Coordinates = { latitude: config.latitude, longitude: config.longitude };
  const days = daysFromCivil(date.year, date.month, date.day);
  const dates = [civilFromDays(days - 1), date, civilFromDays(days + 1)];
  const [before, today, tomorrow] = dates.map((d) => prayerTimesForDate(d, coordinates, params, config.timeZone));
  const previous = plansOfDay(config, dates[0], before, today);
  const todays = plansOfDay(config, dates[1], today, tomorrow);
  const tomorrows = plansOfDay(config, dates[2], tomorrow, undefined);
  return deepFreeze({
    previous,
    latestPreviousAdhan: Math.max(-Infinity, ...previous.map((plan) => plan.adhanAt)),
    current: [...todays, ...tomorrows],
    date: todays,
  });
}

function planDays(config: PlanConfig, date: CivilDate): PlanDays {
  const cacheKey = `${dateKeyOf(date)}|${planCacheText(config)}`;
  let entry = planCache.get(cacheKey);
  if (entry) {
    // Refresh its place so the oldest unused entry goes first.
    planCache.delete(cacheKey);
  } else {
    entry = solvePlanDays(config, date);
    if (planCache.size >= CACHE_LIMIT) planCache.delete(planCache.keys().next().value as string);
  }
  planCache.set(cacheKey, entry);
  return entry;
}

/**
 * The plans of the instant's local date and the next date (each date's in prayer order, not sorted
 * by instant), preceded by the previous date's plans whose adhan is still ahead of the instant.
 */
export function buildDayPlans(instant: number, config: PlanConfig): DayPlan[] {
  const date = civilDateInZone(instant, config.timeZone);
  const days = planDays(config, date);
  if (instant >= days.latestPreviousAdhan) return days.current.slice();
  const carried = days.previous.filter((plan) => plan.adhanAt > instant);
  return carried.concat(days.current);
}

/** The plans solved for the date of the key, in prayer order; none for a key that names no real date. */
export function plansForDateKey(key: string, config: PlanConfig): DayPlan[] {
  const date = parseDateKey(key);
  if (!date || !namesRealDate(key)) return [];
  return planDays(config, date).date.slice();
}

/** Drops every cached plan; for tests that compare a cold build with a warm one. */
export function clearPlanCache(): void {
  planCache.clear();
}
