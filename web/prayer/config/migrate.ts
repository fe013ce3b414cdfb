// The retirement of the legacy reminder style: the main window's loader archives such settings once and
// applies the strict preset.

import type { KeyValueStorage } from '../../frame/storage';
import { pageStorage } from '../../frame/storage';
import { notificationStylePreset, type AppConfig } from './model';
import { validateConfig } from './validate';
import { LEGACY_ARCHIVE_KEY } from '../../frame/keys';

/**
 * The main window's loader: validation, then the one-time archive of a legacy configuration,
 * then the strict preset. Storage failures around the archive are ignored.
 */
export function migrateConfig(value?: unknown, storage: KeyValueStorage | null = pageStorage()): AppConfig | undefined {
  const config = validateConfig(value);
  if (!config) return undefined;
  if (config.notificationStyle === 'legacy' && storage) {
    try {
      const archived = storage.getItem(LEGACY_ARCHIVE_KEY);
      if (archived === null || archived === '') storage.setItem(LEGACY_ARCHIVE_KEY, JSON.stringify(value));
    } catch {
      // The archive is a courtesy; the migrated configuration does not depend on it.
    }
  }
  return Object.assign(config, notificationStylePreset('strict'));
}

export { LEGACY_ARCHIVE_KEY };
