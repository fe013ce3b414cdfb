// The root's actions that talk to storage or the host, kept apart from the component so that they can
// be read (and tested) as plain steps.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { invokeSyncStartupSetting } from '../startup/startup';
import { emitEvent } from '../../frame/loaders';
import { errorText } from '../../frame/retry';
import { migrateConfig } from '../../prayer/config/migrate';
import type { AppConfig } from '../../prayer/config/model';
import { saveLocation, type LocationDraft } from '../../prayer/places';
import type { KeyValueStorage } from '../../frame/storage';
import { SETTINGS_REFUSED_TEXT } from '../../prayer/config/texts';
import { STRICT_PREVIEW_KEY } from '../../strict/preview';
import { rootTexts } from '../day/texts';

export type SaveOutcome = { ok: true; config: AppConfig; message: string } | { ok: false; message: string };

/** The settings page's save: the migrated draft, after the start-at-login registration followed it. */
export async function saveSettings(draft: AppConfig, storage: KeyValueStorage | null): Promise<SaveOutcome> {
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
  return { ok: true, config, message: rootTexts.settingsSaved };
}

/**
 * The location card's immediate save: the configuration with the draft's place, stored at once (and the
 * saved places with a name). Throws the text the caller shows; returns the new configuration and a notice.
 */
export function storeLocation(
  storage: KeyValueStorage | null,
  config: AppConfig,
  draft: LocationDraft,
  name?: string,
): { config: AppConfig; notice: string | null } {
  const outcome = saveLocation(storage, config, draft, name);
  if (!outcome.ok) throw new Error(outcome.message);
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
    await emitEvent('strict-preview-started');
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
