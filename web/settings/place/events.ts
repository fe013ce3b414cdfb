// What the parts of the place card share.
import type { SettingsPage } from '../frame/types';

/** Dispatched on the place block whenever the way of choosing changes. */
export const LOCATION_MODE_EVENT = 'salvek-location-mode';
/** Dispatched on the place block when the reviewed place has been stored. */
export const PLACE_STORED_EVENT = 'salvek-place-stored';
/** Dispatched on the place block when a saved place is applied to the draft. */
export const SAVED_PLACE_SELECTED_EVENT = 'salvek-saved-place-selected';

export const READY_TAB = 0;
export const SEARCH_TAB = 1;
export const POSITION_TAB = 2;
export const MANUAL_TAB = 3;

/** Empties `line` once the reviewed place is stored: its "not saved yet" words would then be false. */
export function clearWhenStored(block: { readonly element: HTMLElement }, line: HTMLElement, only?: readonly string[]) {
  block.element.addEventListener(PLACE_STORED_EVENT, () => {
    if (!only || only.includes(line.textContent ?? '')) line.textContent = '';
  });
}

export interface PlaceBlock {
  /** The place block (class `settings-location`). */
  readonly element: HTMLElement;
  readonly page: SettingsPage;
  /** The four method panels, by tab index. */
  readonly panels: readonly HTMLElement[];
  /** Shows one way of choosing; by keyboard the focus goes to its tab. */
  selectMethod(index: number, byKeyboard?: boolean): void;
  /** Forgets a pending device position (a newer action made it obsolete). */
  dropPosition(): void;
  /** The device-position panel's status line. */
  setPositionStatus(text: string): void;
}
