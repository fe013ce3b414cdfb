// Handing a calendar text to the host, which validates it and saves it in the download folder; in a
// plain browser the file is downloaded instead. And the installation's export id.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import type { KeyValueStorage } from '../../frame/storage';
import { readStoredText } from '../../frame/storage';
import { isExportId } from './ics';
import type { CalendarExportPlan } from './plan';
import { EXPORT_ID_KEY } from '../../frame/keys';

export const CALENDAR_MIME_TYPE = 'text/calendar;charset=utf-8';
/** How long a browser download's object address lives after the click. */
export const OBJECT_URL_LIFETIME_MS = 10_000;

export interface CalendarSaveResult {
  folderOpened: boolean;
  path: string;
  browserDownload: boolean;
}

/**
 * The export id of this installation: the stored one when it keeps the id rule, otherwise a new random
 * UUID, stored first (a broken stored id is replaced, so exports cannot fail on it for ever). Throws
 * when the new id cannot be stored.
 */
export function readOrCreateExportId(
  storage: KeyValueStorage | null,
  randomId: () => string = () => crypto.randomUUID(),
): string {
  const stored = readStoredText(storage, EXPORT_ID_KEY);
  if (isExportId(stored)) return stored;
  if (!storage) throw new Error('storage is not available');
  const id = randomId();
  storage.setItem(EXPORT_ID_KEY, id);
  return id;
}

/** The download name in a plain browser (no number suffix: the browser picks its own). */
export function browserDownloadName(plan: Pick<CalendarExportPlan, 'startDate' | 'endDate'>): string {
  return `salvek-calendar-${plan.startDate}-to-${plan.endDate}.ics`;
}

function downloadInBrowser(text: string, plan: CalendarExportPlan): void {
  const url = URL.createObjectURL(new Blob([text], { type: CALENDAR_MIME_TYPE }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = browserDownloadName(plan);
    link.style.display = 'none';
    document.body.append(link);
    try {
      link.click();
    } finally {
      link.remove();
    }
  } catch (reason) {
    URL.revokeObjectURL(url);
    throw reason;
  }
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}

/** Saves the text through the host (or downloads it in a plain browser); the host's error is thrown on. */
export async function saveCalendarFile(text: string, plan: CalendarExportPlan): Promise<CalendarSaveResult> {
  if (!isDesktopApp()) {
    downloadInBrowser(text, plan);
    return { folderOpened: false, path: '', browserDownload: true };
  }
  const reply = await invokeCommand<{ folderOpened?: unknown; path?: unknown } | null>('save_prayer_calendar', {
    startDate: plan.startDate,
    endDate: plan.endDate,
    content: text,
  });
  return {
    folderOpened: reply?.folderOpened === true,
    path: typeof reply?.path === 'string' ? reply.path : '',
    browserDownload: false,
  };
}

export { EXPORT_ID_KEY };
