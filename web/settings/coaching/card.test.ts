// @vitest-environment jsdom
// The coaching-message and personal audio cards: what each change stores at once, what is refused, and
// the audio library over a stand-in of the audio database.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COACHING_APPEARANCE_KEY } from '../../strict/coaching/bubble';
import { COACHING_PREFERENCES_KEY, readCoachingPreferences } from '../../strict/coaching/preferences';
import { AUDIO_SELECTION_KEY, AUDIO_SIZE_TEXT, validateAudioFile, type AudioTrack } from '../../strict/audio/store';
import { installFakeBridge, removeFakeBridge } from '../../frame/test-support/bridge.fake';
import { holdKeeps } from '../../frame/test-support/heldKeeps';
import { buildCoachingSettings, type AudioLibraryStore } from './card';
import { audioTexts, coachingTexts } from './texts';

let container: HTMLElement;

const $ = <T extends HTMLElement>(id: string) => {
  const found = container.querySelector<T>(`#${id}`);
  if (!found) throw new Error(`#${id} missing`);
  return found;
};
const status = () => $('coachingSettingsStatus').textContent;
const stored = () => JSON.parse(localStorage.getItem(COACHING_PREFERENCES_KEY) ?? 'null');

const settle = async () => {
  for (let i = 0; i < 6; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

// A change is stored at once; its status shows once the store is kept (a moment later without a host).
async function change(id: string, value: string | boolean) {
  const control = $<HTMLInputElement>(id);
  if (typeof value === 'boolean') control.checked = value;
  else control.value = value;
  control.dispatchEvent(new Event('change', { bubbles: true }));
  await settle();
}

/** A stand-in of the audio database that keeps tracks in a map, in insertion order. */
function memoryStore(initial: AudioTrack[] = []) {
  const tracks = new Map(initial.map((track) => [track.id, track]));
  let n = 0;
  const gets: Array<(value: AudioTrack | undefined) => void> = [];
  const store: AudioLibraryStore & { held: boolean; gets: typeof gets } = {
    held: false,
    gets,
    list: async () => [...tracks.values()],
    get: (id) =>
      store.held ? new Promise((resolve) => gets.push(() => resolve(tracks.get(id)))) : Promise.resolve(tracks.get(id)),
    add: async (file) => {
      validateAudioFile(file);
      n += 1;
      const track = { id: `t${n}`, name: file.name, blob: file };
      tracks.set(track.id, track);
      return track;
    },
    remove: async (id) => {
      tracks.delete(id);
    },
  };
  return { store, tracks };
}

function mount(store: AudioLibraryStore = memoryStore().store) {
  container = document.createElement('div');
  document.body.appendChild(container);
  buildCoachingSettings(container, null, { store });
}

beforeEach(() => {
  localStorage.clear();
  URL.createObjectURL = vi.fn(() => 'blob:track');
  URL.revokeObjectURL = vi.fn();
});

afterEach(() => {
  container.remove();
  vi.restoreAllMocks();
});

describe('coaching preferences', () => {
  it('starts from the stored preferences: minutes in the box, the interval row hidden in stage mode', () => {
    localStorage.setItem(
      COACHING_PREFERENCES_KEY,
      JSON.stringify({ enabled: true, mode: 'stage', interval: 180, duration: 9 }),
    );
    mount();
    expect($<HTMLInputElement>('coachingInterval').value).toBe('3');
    expect($<HTMLInputElement>('coachingDuration').value).toBe('9');
    expect($<HTMLInputElement>('coachingInterval').closest('label')?.hidden).toBe(true);
    expect($<HTMLSelectElement>('coachingMode').disabled).toBe(false);
  });

  it.each([
    ['0.5 minutes', '0.5', 30],
    ['15 minutes', '15', 900],
    ['an emptied box', '', 0],
  ])('stores %s as %s seconds', async (_name, text, seconds) => {
    mount();
    await change('coachingInterval', text);
    expect(stored()).toEqual({ enabled: true, mode: 'repeat', interval: seconds, duration: 6 });
    expect(status()).toBe(coachingTexts.saved);
  });

  it('reads an emptied interval back as the default', async () => {
    mount();
    await change('coachingInterval', '');
    expect(readCoachingPreferences().interval).toBe(180);
  });

  it.each([
    ['an interval off its step', 'coachingInterval', '2.25'],
    ['an interval over its range', 'coachingInterval', '16'],
    ['a duration under its range', 'coachingDuration', '3'],
    ['a duration that is not whole', 'coachingDuration', '4.5'],
  ])('refuses %s and stores nothing', async (_name, id, text) => {
    mount();
    await change(id, text);
    expect(status()).toBe(coachingTexts.rangeRefused);
    expect(localStorage.getItem(COACHING_PREFERENCES_KEY)).toBeNull();
  });

  it('stage mode hides the interval and keeps its value', async () => {
    mount();
    await change('coachingInterval', '4');
    await change('coachingMode', 'stage');
    expect(stored()).toEqual({ enabled: true, mode: 'stage', interval: 240, duration: 6 });
    expect($<HTMLInputElement>('coachingInterval').disabled).toBe(true);
    expect($<HTMLInputElement>('coachingInterval').closest('label')?.hidden).toBe(true);
  });

  it('turning coaching off disables the three controls and still stores their values', async () => {
    mount();
    await change('coachingDuration', '8');
    await change('coachingInterval', '2.5');
    await change('coachingEnabled', false);
    expect(
      ['coachingMode', 'coachingInterval', 'coachingDuration'].map((id) => $<HTMLInputElement>(id).disabled),
    ).toEqual([true, true, true]);
    expect(stored()).toEqual({ enabled: false, mode: 'repeat', interval: 150, duration: 8 });
    // A disabled box is no longer held to its range.
    $<HTMLInputElement>('coachingInterval').value = '2.25';
    await change('coachingMode', 'stage');
    expect(stored()).toEqual({ enabled: false, mode: 'stage', interval: 135, duration: 8 });
  });

  it('a storage that refuses leaves the status line with its failure', async () => {
    mount();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await change('coachingMode', 'stage');
    expect(status()).toBe(coachingTexts.saveFailed);
    await change('bubbleShape', 'strip');
    expect(status()).toBe(coachingTexts.lookFailed);
  });

  it('stores the bubble look whole on a change of either choice', async () => {
    localStorage.setItem(COACHING_APPEARANCE_KEY, JSON.stringify({ shape: 'speech', motion: 'reveal' }));
    mount();
    expect($<HTMLSelectElement>('bubbleShape').value).toBe('speech');
    await change('bubbleMotion', 'side');
    expect(JSON.parse(localStorage.getItem(COACHING_APPEARANCE_KEY) ?? '')).toEqual({
      shape: 'speech',
      motion: 'side',
    });
    expect(status()).toBe(coachingTexts.lookSaved);
  });
});

const track = (id: string, name: string): AudioTrack => ({ id, name, blob: new Blob(['x'], { type: 'audio/wav' }) });

describe('personal audio library', () => {
  const options = () => [...$<HTMLSelectElement>('personalAudioSelection').options].map((o) => [o.value, o.text]);

  it('lists the tracks after "none" and selects the stored one; a stale id selects nothing', async () => {
    const { store } = memoryStore([track('a', 'one.mp3'), track('b', '<b>two</b>.ogg')]);
    localStorage.setItem(AUDIO_SELECTION_KEY, 'b');
    mount(store);
    await settle();
    expect(options()).toEqual([
      ['', audioTexts.none],
      ['a', 'one.mp3'],
      ['b', '<b>two</b>.ogg'],
    ]);
    expect($<HTMLSelectElement>('personalAudioSelection').value).toBe('b');
    expect($('personalAudioLibrary').querySelector('b')).toBeNull();
    container.remove();

    localStorage.setItem(AUDIO_SELECTION_KEY, 'gone');
    mount(store);
    await settle();
    expect($<HTMLSelectElement>('personalAudioSelection').selectedIndex).toBe(-1);
    expect($<HTMLButtonElement>('personalAudioListen').disabled).toBe(true);
    expect($<HTMLButtonElement>('personalAudioDelete').disabled).toBe(true);
  });

  it('a choice stores its id, "none" the empty text; deleting the chosen track removes the key', async () => {
    const { store, tracks } = memoryStore([track('a', 'one.mp3')]);
    mount(store);
    await settle();
    await change('personalAudioSelection', 'a');
    expect(localStorage.getItem(AUDIO_SELECTION_KEY)).toBe('a');
    expect(status()).toBe(audioTexts.chosen);
    await change('personalAudioSelection', '');
    expect(localStorage.getItem(AUDIO_SELECTION_KEY)).toBe('');
    await change('personalAudioSelection', 'a');
    $<HTMLButtonElement>('personalAudioDelete').click();
    await settle();
    expect(tracks.has('a')).toBe(false);
    expect(localStorage.getItem(AUDIO_SELECTION_KEY)).toBeNull();
    expect(options()).toEqual([['', audioTexts.none]]);
    expect(status()).toBe(audioTexts.removed);
  });

  it('an added file becomes the choice; an empty one shows the store message and leaves the choice', async () => {
    const { store } = memoryStore([track('a', 'one.mp3')]);
    localStorage.setItem(AUDIO_SELECTION_KEY, 'a');
    mount(store);
    await settle();
    const upload = $<HTMLInputElement>('personalAudioUpload');
    const choose = (file: File) => {
      Object.defineProperty(upload, 'files', { value: [file], configurable: true });
      upload.dispatchEvent(new Event('change'));
    };
    choose(new File([], 'empty.mp3', { type: 'audio/mpeg' }));
    expect(upload.disabled).toBe(true);
    await settle();
    expect(status()).toBe(AUDIO_SIZE_TEXT);
    expect(localStorage.getItem(AUDIO_SELECTION_KEY)).toBe('a');
    expect(upload.disabled).toBe(false);

    choose(new File(['abc'], 'new.MP3'));
    await settle();
    expect(localStorage.getItem(AUDIO_SELECTION_KEY)).toBe('t1');
    expect($<HTMLSelectElement>('personalAudioSelection').value).toBe('t1');
    expect(status()).toBe(audioTexts.added);
  });

  it('two quick presses of listen start the player once, with the second press', async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
    vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => undefined);
    const { store, tracks } = memoryStore([track('a', 'one.mp3')]);
    localStorage.setItem(AUDIO_SELECTION_KEY, 'a');
    mount(store);
    await settle();
    store.held = true;
    $<HTMLButtonElement>('personalAudioListen').click();
    $<HTMLButtonElement>('personalAudioListen').click();
    await settle();
    for (const resolve of store.gets) resolve(undefined);
    await settle();
    expect(play).toHaveBeenCalledTimes(1);
    const player = $('personalAudioLibrary').querySelector('audio') as HTMLAudioElement;
    expect(player.hidden).toBe(false);
    expect(status()).toBe('');

    // A track gone from the store is a failure.
    store.held = false;
    tracks.delete('a');
    $<HTMLButtonElement>('personalAudioListen').click();
    await settle();
    expect(play).toHaveBeenCalledTimes(1);
    expect(status()).toBe(audioTexts.playFailed);
    await change('personalAudioSelection', '');
    expect(player.hidden).toBe(true);
    expect(URL.revokeObjectURL).toHaveBeenCalled();
  });

  it('leaving the page stops the playback', async () => {
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
    const pause = vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => undefined);
    const { store } = memoryStore([track('a', 'one.mp3')]);
    localStorage.setItem(AUDIO_SELECTION_KEY, 'a');
    mount(store);
    await settle();
    $<HTMLButtonElement>('personalAudioListen').click();
    await settle();
    container.remove();
    await settle();
    expect(pause).toHaveBeenCalled();
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:track');
  });

  it('a database that cannot be opened says so', async () => {
    const { store } = memoryStore();
    store.list = () => Promise.reject(new Error('closed'));
    mount(store);
    await settle();
    expect(status()).toBe(audioTexts.openFailed);
  });
});

describe('the cards in the desktop application', () => {
  afterEach(() => removeFakeBridge());

  // Each change: the control, its value, the key it stores, its text once kept and its failure text.
  const changes: [string, string, string, string, string, string][] = [
    [
      'the preferences',
      'coachingMode',
      'stage',
      COACHING_PREFERENCES_KEY,
      coachingTexts.saved,
      coachingTexts.saveFailed,
    ],
    [
      'the bubble look',
      'bubbleShape',
      'strip',
      COACHING_APPEARANCE_KEY,
      coachingTexts.lookSaved,
      coachingTexts.lookFailed,
    ],
    [
      'the track choice',
      'personalAudioSelection',
      'a',
      AUDIO_SELECTION_KEY,
      audioTexts.chosen,
      audioTexts.chooseFailed,
    ],
  ];

  it.each(changes)('a change of %s is announced only once the host keeps it', async (...change) => {
    const [, id, value, key, saved, failed] = change;
    for (const refuse of [true, false]) {
      localStorage.clear();
      const keeps = holdKeeps(installFakeBridge('main'), refuse);
      mount(memoryStore([track('a', 'one.mp3')]).store);
      await settle();
      const control = $<HTMLSelectElement>(id);
      control.value = value;
      control.dispatchEvent(new Event('change', { bubbles: true }));
      await settle();
      expect(status(), 'nothing is said while the host keeps it').toBe('');
      while (keeps.answer()) await settle();
      expect(status()).toBe(refuse ? failed : saved);
      expect(localStorage.getItem(key) !== null, 'the page holds what the host holds').toBe(!refuse);
      container.remove();
    }
  });
});
