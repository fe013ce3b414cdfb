// The device-position panel: one reading of the platform's geolocation, checked for plausibility and
// accuracy and shown for review before it goes into the draft.
import { isValidTimeZone } from '../../prayer/tz';
import { append, el, setHidden, setText } from '../../frame/ui/elements';
import { actionButton } from '../frame/fields';
import {
  clearWhenStored,
  LOCATION_MODE_EVENT,
  MANUAL_TAB,
  POSITION_TAB,
  READY_TAB,
  SAVED_PLACE_SELECTED_EVENT,
  SEARCH_TAB,
  type PlaceBlock,
} from './events';
import {
  CANCEL,
  DEVICE_PLACE_NAME,
  FALLBACK_HINT,
  FALLBACK_MANUAL,
  FALLBACK_READY,
  FALLBACK_SEARCH,
  CITY_CHOSEN_TEXT,
  LOCATE_APPLIED,
  LOCATE_BUTTON,
  LOCATE_CANCELLED,
  LOCATE_DENIED,
  LOCATE_FAILED,
  LOCATE_IDLE,
  LOCATE_INVALID,
  LOCATE_NO_ZONE,
  LOCATE_POOR,
  LOCATE_REVIEW,
  LOCATE_TIMEOUT,
  LOCATE_UNAVAILABLE,
  LOCATE_WAITING,
  LOCATE_ZONE_CHANGED,
  NO_ACCURACY_TEXT,
  poorAccuracyText,
  readingText,
  REVIEW_TITLE,
  USE_READING,
  zoneNoteText,
} from './texts';

export const POSITION_TIMEOUT_MS = 20_000;
export const MAX_ACCURACY_M = 5_000;

export interface DevicePositionReading {
  latitude: number;
  longitude: number;
  accuracy: number;
  timeZone: string;
}

/** The warning for a reading that is not accurate enough, or null when it is. */
export function accuracyWarning(accuracy: number): string | null {
  if (Number.isFinite(accuracy) && accuracy >= 0 && accuracy <= MAX_ACCURACY_M) return null;
  if (Number.isFinite(accuracy) && accuracy >= 0) {
    return poorAccuracyText(new Intl.NumberFormat('ar-EG').format(Math.round(accuracy / 1000)));
  }
  return NO_ACCURACY_TEXT;
}

/** The status text of a failed request, by the error's code. */
export function positionErrorText(code: number): string {
  if (code === 1) return LOCATE_DENIED;
  if (code === 3) return LOCATE_TIMEOUT;
  return LOCATE_FAILED;
}

function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';
  } catch {
    return '';
  }
}

export function buildDevicePositionPanel(block: PlaceBlock) {
  const panel = block.panels[POSITION_TAB];
  const locate = el('button', { type: 'button', class: 'stitch-control', id: 'locateCurrent' }, LOCATE_BUTTON);
  const status = el('p', { id: 'locationStatus', role: 'status' }, LOCATE_IDLE);
  const warningText = el('p', {});
  const fallbackReady = actionButton(FALLBACK_READY);
  const fallbackSearch = actionButton(FALLBACK_SEARCH);
  const fallbackManual = actionButton(FALLBACK_MANUAL);
  const warning = el(
    'div',
    { id: 'poorLocation', class: 'location-quality-warning', role: 'alert', hidden: true },
    warningText,
    el('p', { class: 'location-fallback-hint' }, FALLBACK_HINT),
    el('div', { class: 'location-fallback-actions' }, fallbackReady, fallbackSearch, fallbackManual),
  );
  const readingLine = el('p', {});
  const zoneNote = el('p', { class: 'location-timezone-note' });
  const useReading = actionButton(USE_READING);
  const cancel = actionButton(CANCEL);
  const review = el(
    'div',
    { class: 'location-review', hidden: true },
    el('h3', {}, REVIEW_TITLE),
    readingLine,
    zoneNote,
    el('div', { class: 'location-review-actions' }, useReading, cancel),
  );
  append(panel, locate, status, warning, review);

  let generation = 0;
  let reading: DevicePositionReading | null = null;

  const forget = () => {
    reading = null;
    setHidden(review, true);
  };
  /** Makes a pending request or reading obsolete. */
  const drop = () => {
    generation += 1;
    forget();
    setHidden(warning, true);
    locate.disabled = false;
  };
  const setStatus = (text: string) => setText(status, text);
  clearWhenStored(block, status, [LOCATE_APPLIED, CITY_CHOSEN_TEXT]);
  const isCurrent = (asked: number) => asked === generation && block.element.isConnected;

  locate.addEventListener('click', () => {
    generation += 1;
    forget();
    setHidden(warning, true);
    const geolocation = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
    if (!geolocation) {
      setStatus(LOCATE_UNAVAILABLE);
      return;
    }
    const asked = generation;
    locate.disabled = true;
    setStatus(LOCATE_WAITING);
    geolocation.getCurrentPosition(
      (position) => {
        if (!isCurrent(asked)) return;
        locate.disabled = false;
        const { latitude, longitude, accuracy } = position.coords;
        if (
          !Number.isFinite(latitude) ||
          !Number.isFinite(longitude) ||
          Math.abs(latitude) > 89 ||
          Math.abs(longitude) > 180
        ) {
          setStatus(LOCATE_INVALID);
          return;
        }
        const poor = accuracyWarning(accuracy);
        if (poor !== null) {
          setText(warningText, poor);
          setHidden(warning, false);
          setStatus(LOCATE_POOR);
          return;
        }
        const timeZone = systemTimeZone();
        if (!isValidTimeZone(timeZone)) {
          setStatus(LOCATE_NO_ZONE);
          return;
        }
        reading = { latitude, longitude, accuracy, timeZone };
        setText(readingLine, readingText(latitude.toFixed(5), longitude.toFixed(5), String(Math.round(accuracy))));
        setText(zoneNote, zoneNoteText(timeZone));
        setHidden(review, false);
        setStatus(LOCATE_REVIEW);
      },
      (error) => {
        if (!isCurrent(asked)) return;
        locate.disabled = false;
        setStatus(positionErrorText(error.code));
      },
      { enableHighAccuracy: true, timeout: POSITION_TIMEOUT_MS, maximumAge: 0 },
    );
  });

  useReading.addEventListener('click', () => {
    if (!reading) return;
    if (!isValidTimeZone(reading.timeZone)) {
      setStatus(LOCATE_ZONE_CHANGED);
      return;
    }
    block.page.updateDraft({
      city: DEVICE_PLACE_NAME,
      latitude: reading.latitude,
      longitude: reading.longitude,
      timeZone: reading.timeZone,
    });
    forget();
    setStatus(LOCATE_APPLIED);
  });
  cancel.addEventListener('click', () => {
    drop();
    setStatus(LOCATE_CANCELLED);
  });

  const goTo = (tab: number, target: () => HTMLElement | null) => {
    block.selectMethod(tab);
    block.panels[tab].scrollIntoView({ block: 'center' });
    target()?.focus();
  };
  fallbackReady.addEventListener('click', () => goTo(READY_TAB, () => block.element.querySelector('#settingsCity')));
  fallbackSearch.addEventListener('click', () =>
    goTo(SEARCH_TAB, () => block.element.querySelector('#citySearchQuery')),
  );
  fallbackManual.addEventListener('click', () =>
    goTo(MANUAL_TAB, () => block.element.querySelector('#openCoordinateMap')),
  );

  block.element.addEventListener(SAVED_PLACE_SELECTED_EVENT, () => {
    drop();
    block.element.dispatchEvent(new Event(LOCATION_MODE_EVENT));
  });

  return { drop, setStatus };
}
