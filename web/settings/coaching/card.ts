// The coaching-message card and the personal audio library card of the settings page. Unlike the draft
// fields, everything here is stored at once on each change: the preferences and the bubble's look in web
// storage, the tracks in the audio database. The widgets read them on their next tick.
import { pageStorage, type KeyValueStorage } from '../../frame/storage';
import { saveKept } from '../../frame/keptSave';
import {
  bubbleMotionLabels,
  bubbleShapeLabels,
  COACHING_APPEARANCE_KEY,
  readCoachingAppearance,
} from '../../strict/coaching/bubble';
import {
  COACHING_PREFERENCES_KEY,
  readCoachingPreferences,
  type CoachingMode,
} from '../../strict/coaching/preferences';
import {
  addAudioTrack,
  AUDIO_SELECTION_KEY,
  deleteAudioTrack,
  getAudioTrack,
  listAudioTracks,
  readAudioSelection,
  type AudioTrack,
} from '../../strict/audio/store';
import { openContentManager } from '../content/ContentManager';
import { el, messageOf, setDisabled, setHidden, setText } from '../../frame/ui/elements';
import { actionButton, settingsCard } from '../frame/fields';
import { audioTexts, coachingTexts } from './texts';

/** The audio database as the card uses it; tests give a stand-in. */
export interface AudioLibraryStore {
  list(): Promise<AudioTrack[]>;
  get(id: string): Promise<AudioTrack | undefined>;
  add(file: File): Promise<AudioTrack>;
  remove(id: string): Promise<void>;
}

const audioDatabase: AudioLibraryStore = {
  list: listAudioTracks,
  get: getAudioTrack,
  add: addAudioTrack,
  remove: deleteAudioTrack,
};

export interface CoachingSettingsOptions {
  storage?: KeyValueStorage | null;
  store?: AudioLibraryStore;
}

interface NumberBox {
  min: number;
  max: number;
  step: number;
}

const intervalBox: NumberBox = { min: 0.5, max: 15, step: 0.5 };
const durationBox: NumberBox = { min: 4, max: 15, step: 1 };

/** Whether a number box's text meets its range and step; an empty box passes, as the engine's own check. */
export function meetsNumberBox(text: string, box: NumberBox): boolean {
  if (text.trim() === '') return true;
  const value = Number(text);
  if (!Number.isFinite(value) || value < box.min || value > box.max) return false;
  const steps = (value - box.min) / box.step;
  return Math.abs(steps - Math.round(steps)) < 1e-9;
}

function numberInput(id: string, box: NumberBox): HTMLInputElement {
  return el('input', { id, type: 'number', min: box.min, max: box.max, step: box.step, inputmode: 'decimal' });
}

function labelled(caption: string, control: HTMLElement, className = 'stitch-field'): HTMLLabelElement {
  return el('label', { class: className }, el('span', {}, caption), control);
}

function choice(id: string, options: ReadonlyArray<readonly [string, string]>): HTMLSelectElement {
  const select = el('select', { id });
  for (const [value, caption] of options) select.appendChild(el('option', { value }, caption));
  return select;
}

/** Stores a text; resolves true once the host has kept it, false when the storage or the host refused it. */
function keepText(storage: KeyValueStorage | null, key: string, text: string): Promise<boolean> {
  return saveKept(storage, [key], () => {
    try {
      storage?.setItem(key, text);
      return true;
    } catch {
      return false;
    }
  });
}

function timerMessagesCard(storage: KeyValueStorage | null, status: HTMLElement): HTMLElement {
  const card = settingsCard(coachingTexts.heading);
  card.id = 'timerMessages';
  const manage = actionButton(coachingTexts.manage);
  manage.id = 'manageCoaching';
  manage.addEventListener('click', () => openContentManager('coaching'));

  const enabled = el('input', { id: 'coachingEnabled', type: 'checkbox' });
  const mode = choice('coachingMode', [
    ['repeat', coachingTexts.modeRepeat],
    ['stage', coachingTexts.modeStage],
  ]);
  const interval = numberInput('coachingInterval', intervalBox);
  const intervalRow = labelled(coachingTexts.interval, interval);
  const duration = numberInput('coachingDuration', durationBox);
  const shape = choice('bubbleShape', Object.entries(bubbleShapeLabels));
  const motion = choice('bubbleMotion', Object.entries(bubbleMotionLabels));

  const preferences = readCoachingPreferences(storage);
  enabled.checked = preferences.enabled;
  mode.value = preferences.mode;
  interval.value = String(preferences.interval / 60);
  duration.value = String(preferences.duration);
  const appearance = readCoachingAppearance(storage);
  shape.value = appearance.shape;
  motion.value = appearance.motion;

  const availability = () => {
    setDisabled(mode, !enabled.checked);
    setDisabled(duration, !enabled.checked);
    const noInterval = !enabled.checked || mode.value === 'stage';
    setDisabled(interval, noInterval);
    setHidden(intervalRow, noInterval);
  };

  const savePreferences = () => {
    const refused =
      (!interval.disabled && !meetsNumberBox(interval.value, intervalBox)) ||
      (!duration.disabled && !meetsNumberBox(duration.value, durationBox));
    if (refused) {
      setText(status, coachingTexts.rangeRefused);
      availability();
      return;
    }
    void keepText(
      storage,
      COACHING_PREFERENCES_KEY,
      JSON.stringify({
        enabled: enabled.checked,
        mode: mode.value as CoachingMode,
        interval: Number(interval.value) * 60,
        duration: Number(duration.value),
      }),
    ).then((kept) => {
      setText(status, kept ? coachingTexts.saved : coachingTexts.saveFailed);
      if (kept) availability();
    });
  };
  for (const control of [enabled, mode, interval, duration]) control.addEventListener('change', savePreferences);

  const saveAppearance = () => {
    void keepText(storage, COACHING_APPEARANCE_KEY, JSON.stringify({ shape: shape.value, motion: motion.value })).then(
      (kept) => setText(status, kept ? coachingTexts.lookSaved : coachingTexts.lookFailed),
    );
  };
  shape.addEventListener('change', saveAppearance);
  motion.addEventListener('change', saveAppearance);

  card.append(
    manage,
    labelled(coachingTexts.enabled, enabled, 'stitch-field coaching-switch'),
    labelled(coachingTexts.mode, mode),
    intervalRow,
    el('p', { class: 'settings-hint' }, coachingTexts.hint),
    el(
      'details',
      { class: 'coaching-advanced' },
      el('summary', {}, coachingTexts.advanced),
      labelled(coachingTexts.duration, duration),
      el(
        'details',
        { class: 'coaching-look' },
        el('summary', {}, coachingTexts.look),
        labelled(coachingTexts.shape, shape),
        labelled(coachingTexts.motion, motion),
        el('p', { class: 'settings-hint' }, coachingTexts.lookHint),
      ),
    ),
  );
  availability();
  return card;
}

function audioLibraryCard(storage: KeyValueStorage | null, store: AudioLibraryStore, status: HTMLElement): HTMLElement {
  const card = settingsCard(audioTexts.heading);
  card.id = 'personalAudioLibrary';
  const upload = el('input', { id: 'personalAudioUpload', type: 'file', accept: audioTexts.accept });
  const selection = el('select', { id: 'personalAudioSelection' });
  const listen = actionButton(audioTexts.listen);
  listen.id = 'personalAudioListen';
  const player = el('audio', { controls: true, hidden: true, preload: 'none' });
  const remove = actionButton(audioTexts.remove);
  remove.id = 'personalAudioDelete';

  const chosen = () => selection.value;
  const buttons = () => {
    setDisabled(listen, chosen() === '');
    setDisabled(remove, chosen() === '');
  };

  let generation = 0;
  let objectUrl: string | null = null;
  const stopPlayback = () => {
    generation += 1;
    if (player.getAttribute('src') !== null) {
      player.pause();
      player.removeAttribute('src');
      player.load();
    }
    player.hidden = true;
    if (objectUrl !== null) URL.revokeObjectURL(objectUrl);
    objectUrl = null;
  };

  const fill = async () => {
    let tracks: AudioTrack[];
    try {
      tracks = await store.list();
    } catch {
      setText(status, audioTexts.openFailed);
      return;
    }
    if (!card.isConnected) return;
    selection.replaceChildren(el('option', { value: '' }, audioTexts.none));
    for (const track of tracks) selection.appendChild(el('option', { value: track.id }, track.name));
    const stored = readAudioSelection(storage);
    // An id no longer stored selects nothing.
    if (stored === null) selection.value = '';
    else if (tracks.some((track) => track.id === stored)) selection.value = stored;
    else selection.selectedIndex = -1;
    buttons();
  };

  selection.addEventListener('change', () => {
    stopPlayback();
    buttons();
    void keepText(storage, AUDIO_SELECTION_KEY, chosen()).then((kept) =>
      setText(status, kept ? audioTexts.chosen : audioTexts.chooseFailed),
    );
  });

  upload.addEventListener('change', () => {
    const file = upload.files?.[0];
    if (!file) return;
    upload.disabled = true;
    upload.parentElement?.setAttribute('data-busy', '');
    void (async () => {
      try {
        const track = await store.add(file);
        const chosenStored = await keepText(storage, AUDIO_SELECTION_KEY, track.id);
        await fill();
        setText(status, chosenStored ? audioTexts.added : audioTexts.chooseFailed);
      } catch (error) {
        setText(status, messageOf(error, audioTexts.addFailed));
      } finally {
        upload.disabled = false;
        upload.parentElement?.removeAttribute('data-busy');
        upload.value = '';
      }
    })();
  });

  listen.addEventListener('click', () => {
    const id = chosen();
    if (id === '') return;
    generation += 1;
    // The press this result belongs to; a newer press or a stop makes it stale.
    let mine = generation;
    void (async () => {
      try {
        const track = await store.get(id);
        if (mine !== generation || !card.isConnected) return;
        if (!track) throw new Error('missing track');
        stopPlayback();
        mine = generation;
        objectUrl = URL.createObjectURL(track.blob);
        player.src = objectUrl;
        player.hidden = false;
        await player.play();
      } catch {
        if (mine === generation) setText(status, audioTexts.playFailed);
      }
    })();
  });

  remove.addEventListener('click', () => {
    stopPlayback();
    const id = chosen();
    if (id === '') return;
    void (async () => {
      try {
        await store.remove(id);
        storage?.removeItem(AUDIO_SELECTION_KEY);
        await fill();
        setText(status, audioTexts.removed);
      } catch {
        setText(status, audioTexts.removeFailed);
      }
    })();
  });

  // Leaving the settings page (or its tab's panel being rebuilt) frees the audio.
  const watcher = new MutationObserver(() => {
    if (card.isConnected) return;
    stopPlayback();
    watcher.disconnect();
  });
  watcher.observe(document, { childList: true, subtree: true });

  selection.appendChild(el('option', { value: '' }, audioTexts.none));
  buttons();
  card.append(
    el('p', {}, audioTexts.hint),
    labelled(audioTexts.upload, upload, 'stitch-field personal-audio-upload'),
    labelled(audioTexts.selection, selection),
    el('div', { class: 'personal-audio-actions' }, listen, remove),
    player,
    status,
    el('p', { class: 'settings-hint' }, audioTexts.scope),
  );
  void fill();
  return card;
}

/**
 * Builds the wrapper `coachingSettings` with the coaching-message card and the personal audio library
 * card before `reference` (at the end of the container without one). Returns the wrapper.
 */
export function buildCoachingSettings(
  container: HTMLElement,
  reference: Element | null,
  { storage = pageStorage(), store = audioDatabase }: CoachingSettingsOptions = {},
): HTMLElement {
  const status = el('p', { id: 'coachingSettingsStatus', class: 'settings-hint', role: 'status' });
  const wrapper = el('div', { id: 'coachingSettings', class: 'settings-route-advanced' });
  container.insertBefore(wrapper, reference);
  wrapper.append(timerMessagesCard(storage, status), audioLibraryCard(storage, store, status));
  return wrapper;
}
