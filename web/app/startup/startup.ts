// Start at login on the page: the two host commands, the check when the main window starts and the
// tour's enable action. The registration changes only through `sync_startup_setting`, which the page
// calls from the settings save and from the tour's enable button.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { loadAutostartModule } from '../../frame/loaders';
import type { KeyValueStorage } from '../../frame/storage';
import type { AppConfig } from '../../prayer/config/model';
import { storeLaunchAtLogin } from '../../prayer/config/storage';
import { startupTexts } from '../../settings/startup/texts';

export interface StartupStatus {
  enabled: boolean;
  registeredHere: boolean;
  temporary: boolean;
}

function isStartupStatus(value: unknown): value is StartupStatus {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.enabled === 'boolean' && typeof v.registeredHere === 'boolean' && typeof v.temporary === 'boolean';
}

export async function invokeStartupStatus(): Promise<StartupStatus> {
  const value = await invokeCommand('startup_status');
  if (!isStartupStatus(value)) throw new Error('unexpected reply to startup_status');
  return value;
}

export async function invokeSyncStartupSetting(desired: boolean): Promise<void> {
  await invokeCommand('sync_startup_setting', { desired });
}

/**
 * The check of the main window's start, run once when the stored settings want start at login: the
 * notice to show, or "" when the registration starts this copy. Nothing is repaired here.
 */
export async function startupCheckNotice(): Promise<string> {
  let status: StartupStatus;
  try {
    status = await invokeStartupStatus();
  } catch {
    return startupTexts.checkFailed;
  }
  if (status.temporary) return startupTexts.checkTemporary;
  return status.enabled && status.registeredHere ? '' : startupTexts.checkNeedsReview;
}

export async function isStartupEnabledByService(): Promise<boolean> {
  return (await loadAutostartModule()).isStartAtLoginEnabled();
}

export interface EnableStartupContext {
  storage: KeyValueStorage | null;
  /** The stored configuration at the moment of the write. */
  config(): AppConfig;
  /** Called with the stored configuration once it holds start at login. */
  stored(config: AppConfig): void;
}

/**
 * The tour's enable action: registers this copy, checks that the registration is on and stores the
 * setting at once. When the setting cannot be stored the registration made here is undone again.
 */
export async function enableStartup(context: EnableStartupContext): Promise<void> {
  if (!isDesktopApp()) throw new Error(startupTexts.desktopRequired);
  const before = await isStartupEnabledByService();
  await invokeSyncStartupSetting(true);
  if (!(await isStartupEnabledByService())) throw new Error(startupTexts.notEnabled);
  const outcome = storeLaunchAtLogin(context.storage, context.config());
  if (!outcome.ok) {
    if (!before) await invokeSyncStartupSetting(false);
    throw new Error(outcome.message);
  }
  context.stored(outcome.config);
}
