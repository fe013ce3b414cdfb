// The settings tabs: the open one is remembered in session storage for the window's session.

import { SETTINGS_TAB_KEY } from '../../frame/keys';
import { pageSessionStorage } from '../../frame/storage';
export const TAB_COUNT = 5;
/** Kept for its index, never shown: asking for it opens the next tab. */
export const HIDDEN_TAB = 1;
/** The tab of the reminders' timing and notifications. */
export const NOTIFICATIONS_TAB = 2;
/** The tabs the keyboard moves through, in order. */
export const visibleTabs: readonly number[] = Object.freeze([0, 2, 3, 4]);

/** The tab to open: the stored index, 0 when absent or not a whole number 0..4, 2 for the hidden tab. */
export function storedSettingsTab(): number {
  let text: string | null;
  try {
    text = pageSessionStorage()?.getItem(SETTINGS_TAB_KEY) ?? null;
  } catch {
    return 0;
  }
  if (text === null || !/^[0-4]$/.test(text)) return 0;
  const index = Number(text);
  return index === HIDDEN_TAB ? 2 : index;
}

/** Remembers the tab the settings page opens on (every writer of the key goes through here); a storage
 * that refuses is ignored. */
export function rememberSettingsTab(index: number): void {
  try {
    pageSessionStorage()?.setItem(SETTINGS_TAB_KEY, String(index));
  } catch {
    // Not remembered: the next opening starts at the first tab.
  }
}

/** The tab a key moves to from `current` (ArrowLeft next, ArrowRight previous, Home, End), or null. */
export function tabForKey(current: number, key: string): number | null {
  const at = Math.max(0, visibleTabs.indexOf(current));
  const n = visibleTabs.length;
  switch (key) {
    case 'ArrowLeft':
      return visibleTabs[(at + 1) % n];
    case 'ArrowRight':
      return visibleTabs[(at + n - 1) % n];
    case 'Home':
      return visibleTabs[0];
    case 'End':
      return visibleTabs[n - 1];
    default:
      return null;
  }
}

export { SETTINGS_TAB_KEY };
