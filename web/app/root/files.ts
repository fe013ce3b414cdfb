// The records and settings files: both exports are downloads made by the page (the desktop host saves
// them into the download folder under a free name and says where); the import reads a settings file
// into a configuration for the draft and stores nothing.
import type { AppConfig } from '../../prayer/config/model';
import { useEffect } from 'react';
import { isDesktopApp, type Unlisten } from '../../frame/bridge';
import { listenEvent } from '../../frame/loaders';
import { settingsFromFile } from '../../prayer/config/storage';
import { SETTINGS_FILE_REFUSED_TEXT } from '../../prayer/config/texts';
import { DOWNLOAD_EVENT } from '../../frame/events';
import { downloadFolderProblemText, fileFailureCauseText } from '../../settings/calendar/texts';

export const RECORDS_FILE_NAME = 'salvek-prayers.json';
export const SETTINGS_FILE_NAME = 'salvek-settings.json';
export const MAX_SETTINGS_FILE_BYTES = 262_144;
export const MAX_SETTINGS_DEPTH = 12;
export const SETTINGS_FILE_SIZE_TEXT = 'اختر ملف إعدادات غير فارغ لا يتجاوز ٢٥٦ كيلوبايت.';
const FORBIDDEN_MEMBERS = new Set(['__proto__', 'prototype', 'constructor']);
const URL_LIFETIME_MS = 1_000;

/** The value as the files hold it: JSON with two-space indentation and no final line break. */
export function jsonFileText(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

/** Offers the value as a JSON download under the name; the temporary address lives one second. */
export function downloadJson(value: unknown, name: string, doc: Document = document): void {
  const url = URL.createObjectURL(new Blob([jsonFileText(value)], { type: 'application/json' }));
  const link = doc.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  link.hidden = true;
  doc.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), URL_LIFETIME_MS);
}

class SettingsFileError extends Error {}

function refuse(): never {
  throw new SettingsFileError(SETTINGS_FILE_REFUSED_TEXT);
}

// Depth first, the top value at depth 0; a member's name is checked before the walk enters it.
function checkShape(value: unknown, depth: number): void {
  if (depth > MAX_SETTINGS_DEPTH) refuse();
  if (Array.isArray(value)) {
    for (const item of value) checkShape(item, depth + 1);
  } else if (value !== null && typeof value === 'object') {
    for (const name of Object.keys(value)) {
      if (FORBIDDEN_MEMBERS.has(name)) refuse();
      checkShape((value as Record<string, unknown>)[name], depth + 1);
    }
  }
}

export const SETTINGS_FILE_MISSING_TEXT =
  'تعذّر فتح ملف الإعدادات: الملف لم يعد في مكانه (اتنقل أو اتمسح بعد اختياره). اختاره من مكانه الحالي وحاول مرة تانية.';
export const SETTINGS_FILE_UNREADABLE_TEXT =
  'تعذّر قراءة ملف الإعدادات: النظام لا يسمح بقراءته. اسمح بقراءته أو انسخه لمجلد تاني واختاره من هناك.';

/** Why the chosen file could not be read, as the engine reports it (a file gone or closed to us). */
function readFailureText(error: unknown): string {
  const name = error instanceof Error || error instanceof DOMException ? error.name : '';
  return name === 'NotFoundError' ? SETTINGS_FILE_MISSING_TEXT : SETTINGS_FILE_UNREADABLE_TEXT;
}

/** The parsed settings object of a chosen file; throws an Error whose message is the text to show. */
export async function readSettingsFile(file: Blob): Promise<Record<string, unknown>> {
  if (file.size === 0 || file.size > MAX_SETTINGS_FILE_BYTES) throw new SettingsFileError(SETTINGS_FILE_SIZE_TEXT);
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    throw new SettingsFileError(readFailureText(error));
  }
  let value: unknown;
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    value = JSON.parse(text);
  } catch {
    refuse();
  }
  checkShape(value, 0);
  if (value === null || typeof value !== 'object' || Array.isArray(value)) refuse();
  return value as Record<string, unknown>;
}

export type RestoreOutcome = { ok: true; config: AppConfig } | { ok: false; message: string };

/**
 * The settings of a file as a configuration for the draft. Nothing is stored: the file is migrated
 * without storage, so not even the one-time archive of a legacy configuration is written.
 */
export async function restoreSettingsFile(file: Blob): Promise<RestoreOutcome> {
  try {
    const outcome = settingsFromFile(await readSettingsFile(file), null);
    return outcome.ok ? { ok: true, config: outcome.config } : { ok: false, message: outcome.notice };
  } catch (error) {
    return { ok: false, message: error instanceof SettingsFileError ? error.message : SETTINGS_FILE_REFUSED_TEXT };
  }
}

export const DOWNLOAD_SAVED_TEXT = 'حُفظ الملف في مجلد التنزيلات: ';
export const DOWNLOAD_FAILED_TEXT = 'تعذر حفظ الملف في مجلد التنزيلات.';

/** The message of a download report: where the file went, or that it could not be saved. */
export function downloadReportText(payload: unknown): string {
  const { path, error } = payload !== null && typeof payload === 'object' ? (payload as Record<string, unknown>) : {};
  if (typeof path === 'string' && path !== '') return DOWNLOAD_SAVED_TEXT + path;
  if (typeof error !== 'string') return DOWNLOAD_FAILED_TEXT;
  const folder = downloadFolderProblemText(error);
  if (folder) return `${DOWNLOAD_FAILED_TEXT} ${folder}`;
  const cause = fileFailureCauseText(error);
  return cause ? `${DOWNLOAD_FAILED_TEXT} ${cause.reason} ${cause.remedy}` : DOWNLOAD_FAILED_TEXT;
}

/** In the desktop shell, shows every download report of the host as the root's message. */
export function useDownloadReports(show: (text: string) => void): void {
  useEffect(() => {
    if (!isDesktopApp()) return;
    let off: Unlisten | null = null;
    let dropped = false;
    listenEvent(DOWNLOAD_EVENT, (event) => show(downloadReportText(event.payload)))
      .then((remove) => {
        if (dropped) remove();
        else off = remove;
      })
      .catch(() => {
        // Without the report the file is still saved; only its place goes unsaid.
      });
    return () => {
      dropped = true;
      off?.();
    };
  }, [show]);
}
