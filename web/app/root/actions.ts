// The root's actions that talk to storage or the host, kept apart from the component so that they can
// be read (and tested) as plain steps.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { invokeSyncStartupSetting } from '../startup/startup';
import { emitEvent } from '../../frame/loaders';
import { errorText } from '../../frame/retry';
import { migrateConfig } from '../../prayer/config/migrate';
import type { AppConfig } from '../../prayer/config/model';
import { saveLocation, type LocationDraft } from '../../prayer/places';
import { confirmStorageKept, writesKept, type KeyValueStorage } from '../../frame/storage';
import { CONFIG_WRITE_FAILED_TEXT, SETTINGS_REFUSED_TEXT } from '../../prayer/config/texts';
import { LOCATION_WRITE_FAILED_TEXT } from '../../prayer/notices';
import { PREVIEW_STARTED_EVENT, STRICT_PREVIEW_KEY } from '../../strict/preview';
import { rootTexts } from '../frame/texts';

export type SaveOutcome = { ok: true; config: AppConfig; message: string } | { ok: false; message: string };

/**
 * The settings page's save: the migrated draft, after the start-at-login registration followed it,
 * announced only once `store` wrote it (and the host said the profile keeps the write). On a failed write
 * nothing is announced as saved, the registration goes back to the saved setting and the draft stays as
 * it is, so the same button tries again.
 */
export async function saveSettings(
  draft: AppConfig,
  storage: KeyValueStorage | null,
  saved: AppConfig | null = null,
  store: (config: AppConfig) => boolean = () => true,
): Promise<SaveOutcome> {
  const config = migrateConfig(draft, storage);
  if (!config) return { ok: false, message: SETTINGS_REFUSED_TEXT };
  if (isDesktopApp()) {
    try {
      await invokeSyncStartupSetting(config.launchAtLogin);
    } catch (error) {
      const text = error instanceof Error || typeof error === 'string' ? errorText(error) : '';
      return { ok: false, message: text !== '' ? text : rootTexts.startupSyncFailed };
    }
  }
  if (!(await confirmStorageKept()) || !store(config) || !(await writesKept())) {
    if (isDesktopApp() && saved && saved.launchAtLogin !== config.launchAtLogin) {
      await invokeSyncStartupSetting(saved.launchAtLogin).catch(() => {});
    }
    return { ok: false, message: CONFIG_WRITE_FAILED_TEXT };
  }
  return { ok: true, config, message: rootTexts.settingsSaved };
}

/**
 * The location card's immediate save: the configuration with the draft's place, stored at once (and the
 * saved places with a name). Rejects with the text the caller shows; resolves with the new configuration
 * and a notice.
 */
export async function storeLocation(
  storage: KeyValueStorage | null,
  config: AppConfig,
  draft: LocationDraft,
  name?: string,
): Promise<{ config: AppConfig; notice: string | null }> {
  if (!(await confirmStorageKept())) throw new Error(LOCATION_WRITE_FAILED_TEXT);
  const outcome = saveLocation(storage, config, draft, name);
  if (!outcome.ok) throw new Error(outcome.message);
  if (!(await writesKept())) throw new Error(LOCATION_WRITE_FAILED_TEXT);
  return { config: outcome.config, notice: outcome.notice };
}

export { STRICT_PREVIEW_KEY };

/** Starts the ring widget's preview; resolves with the message to show, "" when it started. */
export async function startWidgetPreview(
  config: AppConfig,
  storage: KeyValueStorage | null,
  now: () => number = Date.now,
): Promise<string> {
  if (!isDesktopApp()) return rootTexts.previewDesktopOnly;
  try {
    const t = now();
    if (!storage) throw new Error('local storage is not available');
    storage.setItem(
      STRICT_PREVIEW_KEY,
      JSON.stringify({
        start: t,
        ready: t + 20_000,
        adhan: t + 35_000,
        name: 'تجربة',
        demo: true,
        variant: 'ring',
        attention: config.strictAttention ?? 'gentle',
      }),
    );
    await emitEvent(PREVIEW_STARTED_EVENT);
    await invokeCommand('set_reminder_widget', { variant: 'ring', visible: true });
    return '';
  } catch {
    try {
      storage?.removeItem(STRICT_PREVIEW_KEY);
    } catch {
      // nothing more to undo
    }
    return rootTexts.previewFailed;
  }
}
