// The main window's and the widgets' reads and writes of the stored settings.

import { pageStorage, readStoredText, type KeyValueStorage } from '../../frame/storage';
import { cloneJson, deepFreeze, parseJson } from '../plain';
import {
  guardedWrites,
  REFUSED_CONFIG_BACKUP_KEY,
  writeStoredTexts,
  type StoredWrite,
  type WriteOutcome,
} from '../stored';
import { migrateConfig } from './migrate';
import { copyOfDefaultConfig, type AppConfig } from './model';
import {
  CONFIG_WRITE_FAILED_TEXT,
  SETTINGS_FILE_REFUSED_TEXT,
  SETTINGS_IMPORTED_TEXT,
  STORED_CONFIG_REFUSED_TEXT,
} from './texts';
import { isRefusedConfigText, validateConfig } from './validate';
import { CONFIG_KEY } from '../../frame/keys';

/** The stored text parsed, or undefined when it is absent, empty, null or not JSON. */
function parseStored(text: string | null): unknown {
  if (text === null || text === '') return undefined;
  return parseJson(text) ?? undefined;
}

// The widgets read the settings on every tick (four times a second, hidden or not); the text rarely
// changes, so the last text's reading is kept.
let lastRead: { storage: KeyValueStorage | null; text: string | null; config: AppConfig | null } | null = null;

/**
 * A widget's read: the stored configuration when it is valid, else null. The same text gives the same
 * frozen object.
 */
export function readStoredConfig(storage: KeyValueStorage | null = pageStorage()): AppConfig | null {
  const text = readStoredText(storage, CONFIG_KEY);
  if (lastRead === null || lastRead.storage !== storage || lastRead.text !== text) {
    const config = validateConfig(parseStored(text)) ?? null;
    lastRead = { storage, text, config: config && deepFreeze(config) };
  }
  return lastRead.config;
}

export interface StartupConfig {
  config: AppConfig;
  /** A notice for the user, when the stored settings could not be used. */
  notice: string | null;
}

/**
 * The main window's read at its start: the migrated stored configuration, or a copy of the
 * default. A refused stored text stays where it is until the first write sets it aside.
 */
export function loadStartupConfig(storage: KeyValueStorage | null = pageStorage()): StartupConfig {
  const text = readStoredText(storage, CONFIG_KEY);
  const config = migrateConfig(parseStored(text), storage);
  if (config) return { config, notice: null };
  return {
    config: copyOfDefaultConfig(),
    notice: text !== null && isRefusedConfigText(text) ? STORED_CONFIG_REFUSED_TEXT : null,
  };
}

/**
 * The writes that store a configuration: a refused stored text is set aside first, so it is
 * never lost to the overwrite. Put these first in the main window's group of writes.
 */
export function configWrites(storage: KeyValueStorage | null, config: AppConfig): StoredWrite[] {
  return guardedWrites(storage, CONFIG_KEY, JSON.stringify(config), REFUSED_CONFIG_BACKUP_KEY, isRefusedConfigText);
}

/** Stores the configuration alone; a failure leaves the stored text as it was. */
export function writeConfig(storage: KeyValueStorage | null, config: AppConfig): WriteOutcome {
  return writeStoredTexts(storage, configWrites(storage, config))
    ? { ok: true }
    : { ok: false, message: CONFIG_WRITE_FAILED_TEXT };
}

export type ConfigOutcome = { ok: true; config: AppConfig; notice: string } | { ok: false; notice: string };

/** Importing a settings file: the configuration for the draft (stored only when the user saves). */
export function settingsFromFile(value: unknown, storage: KeyValueStorage | null = pageStorage()): ConfigOutcome {
  const config = migrateConfig(value, storage);
  return config
    ? { ok: true, config, notice: SETTINGS_IMPORTED_TEXT }
    : { ok: false, notice: SETTINGS_FILE_REFUSED_TEXT };
}

/**
 * Start at login turned on from the onboarding tour, after the registration succeeded: the
 * configuration with the flag set, written at once. On failure the caller undoes the registration.
 */
export function storeLaunchAtLogin(
  storage: KeyValueStorage | null,
  current: AppConfig,
): { ok: true; config: AppConfig } | { ok: false; message: string } {
  const config = cloneJson(current);
  config.launchAtLogin = true;
  const outcome = writeConfig(storage, config);
  return outcome.ok ? { ok: true, config } : outcome;
}

export { CONFIG_KEY };
