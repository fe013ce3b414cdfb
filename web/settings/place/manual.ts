// The manual panel: coordinates pasted from a web map, the editable time zone, and the draft's
// coordinates shown in a collapsed section.
import { externalLink } from '../../frame/links';
import { append, el, setAttr, setText } from '../../frame/ui/elements';
import { fieldText } from '../frame/fields';
import { openOutside } from '../frame/outside';
import { clearWhenStored, MANUAL_TAB, type PlaceBlock } from './events';
import { parsePastedCoordinates } from './coordinates';
import {
  COORDINATES_SUMMARY,
  MANUAL_PLACE_NAME,
  MAP_BLOCKED,
  MAP_FAILED,
  OPEN_MAP,
  PASTE_APPLIED,
  PASTE_FIELD,
  PASTE_HEADING,
  PASTE_HINT,
  PASTE_NOTE,
  PASTE_PLACEHOLDER,
  PASTE_REFUSED,
} from './texts';

export interface PlaceFields {
  city: HTMLLabelElement;
  latitude: HTMLLabelElement;
  longitude: HTMLLabelElement;
  timeZone: HTMLLabelElement;
}

/** Adds the coordinate paste section to the panel; returns its open-map button. */
export function buildCoordinatePasteCard(block: PlaceBlock): HTMLButtonElement {
  const { page } = block;
  const panel = block.panels[MANUAL_TAB];
  const mapButton = el('button', { type: 'button', class: 'stitch-control', id: 'openCoordinateMap' }, OPEN_MAP);
  const input = el('input', {
    type: 'text',
    id: 'coordinatePaste',
    dir: 'ltr',
    placeholder: PASTE_PLACEHOLDER,
    autocomplete: 'off',
    spellcheck: 'false',
    'aria-describedby': 'coordinatePasteHint',
  });
  const status = el('p', { id: 'coordinatePasteStatus', role: 'status' });
  append(
    panel,
    el(
      'section',
      { class: 'coordinate-paste' },
      el('h3', {}, PASTE_HEADING),
      el('p', { class: 'settings-hint' }, PASTE_HINT),
      mapButton,
      el('label', { class: 'stitch-field' }, el('span', {}, PASTE_FIELD), input),
      el('p', { id: 'coordinatePasteHint', class: 'settings-hint' }, PASTE_NOTE),
      status,
    ),
  );

  clearWhenStored(block, status);

  input.addEventListener('input', () => {
    const blank = input.value.trim() === '';
    const pasted = parsePastedCoordinates(input.value);
    if (!pasted) {
      setText(status, blank ? '' : PASTE_REFUSED);
      setAttr(input, 'aria-invalid', blank ? null : 'true');
      return;
    }
    setAttr(input, 'aria-invalid', null);
    page.updateDraft({ latitude: pasted.latitude, longitude: pasted.longitude, city: MANUAL_PLACE_NAME });
    setText(status, PASTE_APPLIED);
  });

  let opening = false;
  mapButton.addEventListener('click', () => {
    if (opening) return;
    opening = true;
    mapButton.disabled = true;
    openOutside(externalLink('mapSite'))
      .then((outcome) => {
        if (outcome === 'blocked') setText(status, MAP_BLOCKED);
      })
      .catch(() => setText(status, MAP_FAILED))
      .finally(() => {
        opening = false;
        mapButton.disabled = false;
      });
  });
  return mapButton;
}

/** Builds the manual panel around the place boxes; returns its refresh and the map button's focus. */
export function buildManualPanel(block: PlaceBlock, fields: PlaceFields) {
  const panel = block.panels[MANUAL_TAB];
  const mapButton = buildCoordinatePasteCard(block);
  fields.timeZone.classList.add('location-timezone-editor');
  for (const label of [fields.city, fields.latitude, fields.longitude]) {
    const input = label.querySelector('input');
    if (input) input.readOnly = true;
  }
  const values = el('p', { class: 'location-coordinate-values', dir: 'ltr' });
  const grid = el(
    'div',
    { class: 'location-coordinate-grid', hidden: true },
    fields.city,
    fields.latitude,
    fields.longitude,
  );
  append(
    panel,
    fields.timeZone,
    el('details', { class: 'location-coordinate-details' }, el('summary', {}, COORDINATES_SUMMARY), values, grid),
  );
  return {
    focusMap: () => {
      panel.scrollIntoView({ block: 'center' });
      mapButton.focus();
    },
    refresh: () => {
      const draft = block.page.draft();
      setText(values, `${fieldText(draft.latitude)}, ${fieldText(draft.longitude)}`);
    },
  };
}
