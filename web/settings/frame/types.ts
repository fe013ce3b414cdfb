// What the settings page and its cards work with.
import type { AppConfig } from '../../prayer/config/model';
import type { SettingsFieldErrors } from './validate';

/** What the page reads of the main window's root, through the page host, at the moment it runs. */
export interface SettingsPageProps {
  draft: AppConfig;
  config: AppConfig;
  setDraft(next: AppConfig): void;
  /** The root's save of the whole draft; it reports its outcome itself. */
  save(): unknown;
  /** The place card's immediate save; rejects (or throws) with the text to show. */
  saveLocation?: (name?: string) => unknown;
  /** The root's clock (wall time, ms). */
  now: number;
  storageError: boolean;
  /** The data card's actions: the saved settings as a file, and a file loaded into the draft. */
  backup?(): void;
  restore?(file: File): void;
  /** The root's mute flag of the tones, its toggle (stored at once) and the bell sample. */
  muted?: boolean;
  toggleMute?: () => void;
  sound?: () => void;
}

/** The page as its cards see it. */
export interface SettingsPage {
  readonly root: HTMLElement;
  /** The latest props. */
  props(): SettingsPageProps;
  /** The latest draft, including an edit the root has not rendered yet. */
  draft(): AppConfig;
  /** Replaces the draft by a copy with these fields laid over it. */
  updateDraft(fields: Partial<AppConfig>): void;
  /** Replaces the whole draft. */
  replaceDraft(next: AppConfig): void;
}

/** A card's refresh, run on every refresh of the page with the draft's current field errors. */
export type SettingsCardRefresh = (errors: SettingsFieldErrors) => void;

/** One card of the page: the tab it sits in and its builder, which appends it to the tab's panel. */
export interface SettingsCardEntry {
  tab: 0 | 2 | 3 | 4;
  build(panel: HTMLElement, page: SettingsPage): SettingsCardRefresh | void;
}
