// What the main window's root hands the page host on every render (a new object each time). Handlers
// read the latest props at the moment they run, never the props of the build.
import type { AppConfig, PrayerId } from '../../prayer/config/model';
import type { MissedMap } from '../../prayer/missed';
import type { ResponsesMap } from '../../prayer/phases';
import type { DayPlan } from '../../prayer/plans';
import type { PrayerRecordMap } from '../../prayer/records';

export type Tab = 'day' | 'activity' | 'settings';

export interface ResponseLogEntry {
  id: string;
  at: number;
  prayer: PrayerId;
  mosque?: string;
  action?: string;
}

export interface RouteAssumptions {
  distanceMeters: number | null;
}

/** The reflection of the day: text, source, note, kind and the card's theme number as text. */
export type VerseTuple = readonly [text: string, source: string, note: string, kind: string, theme: string];

export interface PageHostProps {
  tab: Tab;
  config: AppConfig;
  draft: AppConfig;
  setDraft(value: AppConfig): void;
  now: number;
  today: readonly DayPlan[];
  plans: readonly DayPlan[];
  /** Absent only where the engine gives no prayer time at all for the place. */
  upcoming: DayPlan | undefined;
  shown: DayPlan | undefined;
  state: ResponsesMap;
  verse: VerseTuple;
  time(instant: number): string;
  duration(ms: number): string;
  muted: boolean;
  message: string;
  storageError: boolean;
  records: PrayerRecordMap;
  missedPrayers: MissedMap;
  logs: readonly ResponseLogEntry[];
  trackingStart: string;
  routeAssumptions: RouteAssumptions;
  celebrationManaged: boolean;
  navigate(tab: Tab): void;
  select(key: string): void;
  toggleMute(): void;
  sound(): void;
  startDemo(): void;
  returned(key: string): void;
  save(): void;
  saveLocation(name?: string): Promise<void>;
  markMissed(key: string): void;
  editTrackingStart(): void;
  changeTrackingStart(key: string): void;
  changeRouteAssumptions(value: RouteAssumptions): void;
  /** Records and settings files: the two downloads and the import into the draft. */
  backup(): void;
  restore(file: File): void;
  exportRecords(): void;
}

/** A page builder's refresh, run after every render of the root. */
export type Refresh = () => void;
