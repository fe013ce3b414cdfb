// The saved-places chooser ("أماكني"): apply a kept place to the draft, rename it, delete it. The list
// is read afresh for every action and written only on success; a list that cannot be read is only
// reported, never overwritten from here.
import { pageStorage } from '../../frame/storage';
import { PLACES_RECOVERED_TEXT } from '../../prayer/notices';
import {
  countRecoverablePlaces,
  keepRecoveredPlaces,
  keepSavedPlaces,
  MAX_PLACE_NAME_LENGTH,
  readSavedPlaces,
  savedPlaceConfigFields,
  type SavedPlace,
} from '../../prayer/places';
import { el, messageOf, setHidden, setText } from '../../frame/ui/elements';
import { actionButton } from '../frame/fields';
import { SAVED_PLACE_SELECTED_EVENT, type PlaceBlock } from './events';
import {
  CANCEL,
  CONFIRM_REMOVE,
  NAME_INVALID,
  NAME_TAKEN,
  NEW_NAME,
  PLACE_APPLIED,
  PLACE_NAME_FIELD,
  PLACE_NAME_PLACEHOLDER,
  READ_PLACE_FAILED,
  RECOVER,
  REMOVE,
  REMOVE_FAILED,
  REMOVE_QUESTION,
  REMOVED,
  RENAME,
  RENAME_FAILED,
  SAVE_NAME,
  SAVED_FIELD,
  SAVED_NONE,
  SAVED_PICK,
  SELECT_FAILED,
} from './texts';

export interface SavedPlacesCard {
  /** The optional name under which the place review's save keeps the place. */
  placeName: HTMLInputElement;
  /** Lists the places again, keeping `keep` (or the current choice) selected while it exists. */
  refresh(keep?: string): void;
  /** Deselects a place that no longer matches the draft's place. */
  sync(): void;
}

function readPlaces(): SavedPlace[] {
  const read = readSavedPlaces();
  if (!read.ok) throw new Error(read.message);
  return read.value;
}

export function buildSavedPlacesCard(block: PlaceBlock, review: HTMLElement, nameLine: HTMLElement): SavedPlacesCard {
  const select = el('select', { id: 'savedPlaces', 'aria-label': SAVED_FIELD });
  const rename = el('button', { type: 'button', class: 'stitch-control', id: 'renamePlace' }, RENAME);
  const remove = el('button', { type: 'button', class: 'stitch-control', id: 'removePlace' }, REMOVE);
  const recover = actionButton(RECOVER);
  const actions = el('div', { class: 'saved-place-actions', hidden: true }, rename, remove);
  const renameInput = el('input', { type: 'text', id: 'renamePlaceInput', maxlength: MAX_PLACE_NAME_LENGTH });
  const confirmRename = el('button', { type: 'button', class: 'stitch-control', id: 'confirmRenamePlace' }, SAVE_NAME);
  const cancelRename = el('button', { type: 'button', class: 'stitch-control', id: 'cancelRenamePlace' }, CANCEL);
  const renameBox = el(
    'div',
    { class: 'saved-place-rename', hidden: true },
    el('label', { class: 'stitch-field' }, el('span', {}, NEW_NAME), renameInput),
    el('div', { class: 'saved-place-rename-actions' }, confirmRename, cancelRename),
  );
  const confirmRemove = el(
    'button',
    { type: 'button', class: 'stitch-control', id: 'confirmRemovePlace' },
    CONFIRM_REMOVE,
  );
  const cancelRemove = el('button', { type: 'button', class: 'stitch-control', id: 'cancelRemovePlace' }, CANCEL);
  const removeBox = el(
    'div',
    { class: 'saved-place-remove', hidden: true },
    el('p', {}, REMOVE_QUESTION),
    el('div', { class: 'saved-place-rename-actions' }, confirmRemove, cancelRemove),
  );
  const status = el('p', { id: 'savedPlacesStatus', role: 'status' });
  const section = el(
    'section',
    { class: 'saved-places' },
    el('label', { class: 'stitch-field' }, el('span', {}, SAVED_FIELD), select),
    actions,
    renameBox,
    removeBox,
    recover,
    status,
  );
  review.before(section);

  const placeName = el('input', {
    type: 'text',
    id: 'placeName',
    maxlength: MAX_PLACE_NAME_LENGTH,
    placeholder: PLACE_NAME_PLACEHOLDER,
    autocomplete: 'off',
  });
  nameLine.after(el('label', { class: 'stitch-field saved-place-name' }, el('span', {}, PLACE_NAME_FIELD), placeName));

  const setStatus = (text: string) => setText(status, text);
  const closeBoxes = () => {
    setHidden(renameBox, true);
    setHidden(removeBox, true);
  };

  const refresh = (keep?: string) => {
    const read = readSavedPlaces();
    setHidden(recover, countRecoverablePlaces() === 0);
    if (!read.ok) {
      setHidden(section, false);
      select.disabled = true;
      setHidden(actions, true);
      setStatus(read.message);
      return;
    }
    const places = read.value;
    const wanted = keep ?? select.value;
    select.replaceChildren(el('option', { value: '' }, places.length > 0 ? SAVED_PICK : SAVED_NONE));
    for (const place of places) select.appendChild(el('option', { value: place.id }, place.name));
    select.value = places.some((place) => place.id === wanted) ? wanted : '';
    select.disabled = places.length === 0;
    setHidden(actions, select.value === '');
    setHidden(section, places.length === 0 && recover.hidden);
  };

  const selected = (): SavedPlace | undefined => {
    const id = select.value;
    return id === '' ? undefined : readPlaces().find((place) => place.id === id);
  };

  const apply = (place: SavedPlace) => {
    block.element.dispatchEvent(new Event(SAVED_PLACE_SELECTED_EVENT));
    block.page.updateDraft(savedPlaceConfigFields(place));
    placeName.value = '';
    setStatus(PLACE_APPLIED);
  };

  select.addEventListener('change', () => {
    closeBoxes();
    try {
      const place = selected();
      if (place) apply(place);
      refresh();
    } catch {
      setStatus(SELECT_FAILED);
    }
  });

  rename.addEventListener('click', () => {
    setHidden(removeBox, true);
    try {
      const place = selected();
      if (!place) return;
      renameInput.value = place.name;
      setHidden(renameBox, false);
      renameInput.focus();
    } catch {
      setStatus(READ_PLACE_FAILED);
    }
  });
  cancelRename.addEventListener('click', () => setHidden(renameBox, true));
  // A change of the list is shown only once the host has kept it; until then no other change starts.
  let saving = false;
  const keptChange = (body: () => Promise<void>) => {
    if (!saving) void body();
  };
  const keepList = async <T>(keep: () => Promise<T>): Promise<T> => {
    saving = true;
    try {
      return await keep();
    } finally {
      saving = false;
    }
  };

  confirmRename.addEventListener('click', () =>
    keptChange(async () => {
      try {
        const places = readPlaces();
        const place = places.find((entry) => entry.id === select.value);
        if (!place) return;
        const name = renameInput.value.trim();
        if (name === '' || name.length > MAX_PLACE_NAME_LENGTH) {
          setStatus(NAME_INVALID);
          return;
        }
        const lower = name.toLocaleLowerCase();
        if (places.some((entry) => entry.id !== place.id && entry.name.toLocaleLowerCase() === lower)) {
          setStatus(NAME_TAKEN);
          return;
        }
        const renamed = { ...place, name };
        const written = await keepList(() =>
          keepSavedPlaces(
            pageStorage(),
            places.map((entry) => (entry.id === place.id ? renamed : entry)),
          ),
        );
        if (!written.ok) throw new Error(written.message);
        setHidden(renameBox, true);
        apply(renamed);
        refresh(renamed.id);
      } catch (error) {
        setStatus(messageOf(error, RENAME_FAILED));
      }
    }),
  );

  remove.addEventListener('click', () => {
    setHidden(renameBox, true);
    setHidden(removeBox, false);
  });
  cancelRemove.addEventListener('click', () => setHidden(removeBox, true));
  confirmRemove.addEventListener('click', () =>
    keptChange(async () => {
      try {
        const places = readPlaces();
        const written = await keepList(() =>
          keepSavedPlaces(
            pageStorage(),
            places.filter((entry) => entry.id !== select.value),
          ),
        );
        if (!written.ok) throw new Error(written.message);
        setHidden(removeBox, true);
        refresh();
        setStatus(REMOVED);
      } catch {
        setStatus(REMOVE_FAILED);
      }
    }),
  );

  recover.addEventListener('click', () =>
    keptChange(async () => {
      const outcome = await keepList(() => keepRecoveredPlaces());
      refresh();
      setStatus(outcome.ok ? PLACES_RECOVERED_TEXT : outcome.message);
    }),
  );

  const sync = () => {
    if (select.value === '') return;
    try {
      const place = readPlaces().find((entry) => entry.id === select.value);
      const draft = block.page.draft();
      const same =
        place !== undefined &&
        place.name === draft.city &&
        place.latitude === draft.latitude &&
        place.longitude === draft.longitude &&
        place.timeZone === draft.timeZone &&
        place.method === draft.method;
      if (same) return;
      select.value = '';
      setHidden(actions, true);
      closeBoxes();
      setStatus('');
    } catch {
      refresh();
    }
  };

  refresh();
  return { placeName, refresh, sync };
}
