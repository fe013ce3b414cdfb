// The prayer-screen background card of the settings page: the choice, the pool for varied backgrounds, the
// drift, uploads, and deleting an upload with one undo. Every change is stored at once, not by the page's
// save button; texts go in through textContent only.
import {
  readFinalBackgroundLibrary,
  writeFinalBackgroundLibrary,
  type FinalBackgroundConfig,
  type FinalBackgroundSetting,
} from '../../backgrounds/finalBackground';
import {
  addUploadedBackgrounds,
  cssUrl,
  finalBackgroundChoices,
  readUploadedBackgrounds,
  uploadSwatch,
  writeUploadedBackgrounds,
  UPLOAD_LIMIT,
  type UploadedBackground,
} from '../../backgrounds/library';
import { CARD_TEXTS as t } from '../../backgrounds/texts';
import { saveKept } from '../../frame/keptSave';
import { pageStorage } from '../../frame/storage';
import { FINAL_BACKGROUND_KEY, UPLOADED_BACKGROUNDS_KEY } from '../../frame/keys';
import { el, setHidden, setText } from '../../frame/ui/elements';

interface UndoSlot {
  record: UploadedBackground;
  before: FinalBackgroundSetting;
}

// The uploads' swatch copies, made once a page by the upload's id (an upload's picture never changes).
const FINAL_KEYS = [FINAL_BACKGROUND_KEY];
const BOTH_KEYS = [UPLOADED_BACKGROUNDS_KEY, FINAL_BACKGROUND_KEY];

// The card's writes (which throw when the storage refuses them); true once the host has kept them.
function keptWrites(keys: readonly string[], write: () => void): Promise<boolean> {
  return saveKept(pageStorage(), keys, () => {
    try {
      write();
      return true;
    } catch {
      return false;
    }
  });
}

const uploadSwatches = new Map<string, Promise<string>>();

/** Shows an upload's small copy in its swatch once it is made; the picture itself where it cannot be. */
function showUploadSwatch(swatch: HTMLElement, id: string, image: string): void {
  let copy = uploadSwatches.get(id);
  if (!copy) {
    copy = uploadSwatch(image).catch(() => image);
    uploadSwatches.set(id, copy);
  }
  void copy.then((uri) => {
    swatch.style.backgroundImage = cssUrl(uri);
  });
}

/** Builds the card into `container`; `config` gives the saved configuration. The card offers no preview. */
export function buildFinalBackgroundCard(
  container: HTMLElement,
  config: () => FinalBackgroundConfig | null | undefined,
  _preview?: () => void,
): void {
  const select = el('select', { id: 'finalBackgroundChoice', 'aria-label': t.choiceLabel });
  const grid = el('div', { class: 'notification-background-library' });
  const file = el('input', {
    type: 'file',
    accept: 'image/png,image/jpeg,image/webp',
    multiple: true,
    hidden: true,
    'aria-label': t.fileLabel,
  });
  const add = el('button', { type: 'button', id: 'addFinalBackground', class: 'stitch-control' }, t.add);
  const undo = el(
    'button',
    { type: 'button', id: 'undoFinalBackground', class: 'stitch-control', hidden: true },
    t.undo,
  );
  const motion = el('input', { type: 'checkbox', id: 'finalBackgroundMotion' });
  const status = el('p', { class: 'settings-hint', role: 'status' });
  const section = el(
    'section',
    { id: 'finalBackgroundLibrary', class: 'settings-native-card' },
    el('h3', {}, t.heading),
    el('p', { class: 'settings-hint' }, t.hint),
    el('label', { class: 'stitch-field' }, el('span', {}, t.choiceCaption), select),
    grid,
    el('div', { class: 'settings-presets' }, add, file, undo),
    // A check box row like the others of its settings tab: the box first.
    el('label', { class: 'stitch-field settings-check-row' }, el('span', {}, t.motionCaption), motion),
    el('p', { class: 'settings-hint' }, t.savedHint),
    status,
  );
  container.append(section);

  let current = readFinalBackgroundLibrary(config());
  let slot: UndoSlot | null = null;

  const render = () => {
    const library = finalBackgroundChoices();
    select.replaceChildren(
      ...library.map((entry) => el('option', { value: entry.id }, entry.label)),
      el('option', { value: 'rotate' }, t.rotate),
      el('option', { value: 'random' }, t.random),
    );
    select.value = current.choice;
    motion.checked = current.motion;
    const pool = new Set(current.pool);
    grid.replaceChildren(
      ...library.map((entry) => {
        const swatch = el('span', { class: `background-library-swatch ${entry.id}` });
        if (entry.swatch) swatch.style.backgroundImage = cssUrl(entry.swatch);
        else if (entry.image) showUploadSwatch(swatch, entry.id, entry.image);
        const choose = el(
          'button',
          {
            type: 'button',
            class: 'background-library-item',
            'aria-label': t.choose + entry.label,
            'aria-pressed': String(entry.id === current.choice),
            'data-final-background': entry.id,
          },
          swatch,
          el('span', {}, entry.label),
        );
        choose.addEventListener('click', () => save({ ...current, choice: entry.id }));
        const box = el('input', { type: 'checkbox', 'aria-label': t.include + entry.label });
        box.checked = pool.has(entry.id);
        box.addEventListener('change', () => {
          const next = box.checked ? [...current.pool, entry.id] : current.pool.filter((id) => id !== entry.id);
          if (next.length === 0) {
            box.checked = true;
            setText(status, t.poolNeedsOne);
            return;
          }
          save({ ...current, pool: next });
        });
        const tile = el(
          'div',
          { class: 'background-library-tile' },
          choose,
          el('label', { class: 'background-pool-choice' }, box, el('span', {}, t.inPool)),
        );
        if (entry.id.startsWith('upload-')) {
          const remove = el(
            'button',
            { type: 'button', class: 'background-library-delete', 'aria-label': t.deleteLabel + entry.label },
            t.delete,
          );
          remove.addEventListener('click', () => deleteUpload(entry.id));
          tile.append(remove);
        }
        return tile;
      }),
    );
    setHidden(undo, slot === null);
  };

  // A change shows as saved only once the host has kept it; the next change builds on it meanwhile, and a
  // change the host refused gives way to what was there before it.
  const save = (next: FinalBackgroundSetting) => {
    const before = current;
    current = next;
    render();
    void keptWrites(FINAL_KEYS, () => writeFinalBackgroundLibrary(next)).then((kept) => {
      if (!kept && current === next) current = before;
      setText(status, kept ? t.saved : t.saveFailed);
      render();
    });
  };

  const deleteUpload = (id: string) => {
    const list = readUploadedBackgrounds();
    const record = list.find((r) => r.id === id);
    const before = current;
    const pool = current.pool.filter((p) => p !== id);
    const next = {
      ...current,
      choice: current.choice === id ? 'sage' : current.choice,
      pool: pool.length ? pool : ['sage'],
    };
    void keptWrites(BOTH_KEYS, () => {
      if (!record) throw new Error('gone');
      writeUploadedBackgrounds(list.filter((r) => r.id !== id));
      try {
        writeFinalBackgroundLibrary(next);
      } catch (error) {
        writeUploadedBackgrounds(list);
        throw error;
      }
    }).then((kept) => {
      if (kept && record) {
        slot = { record, before };
        current = next;
      }
      render();
      setText(status, kept ? t.deleted : t.deleteFailed);
    });
  };

  undo.addEventListener('click', () => {
    if (!slot) return;
    const list = readUploadedBackgrounds();
    const { record, before } = slot;
    void keptWrites(BOTH_KEYS, () => {
      // Never past the library's limit: a list that has filled up again keeps its twelve.
      if (list.length >= UPLOAD_LIMIT) throw new Error('full');
      writeUploadedBackgrounds([...list, record]);
      try {
        writeFinalBackgroundLibrary(before);
      } catch (error) {
        writeUploadedBackgrounds(list);
        throw error;
      }
    }).then((kept) => {
      if (kept) {
        current = before;
        slot = null;
      }
      render();
      setText(status, kept ? t.restored : t.restoreFailed);
    });
  });

  select.addEventListener('change', () => save({ ...current, choice: select.value }));
  motion.addEventListener('change', () => save({ ...current, motion: motion.checked }));
  add.addEventListener('click', () => file.click());
  file.addEventListener('change', () => {
    const files = [...(file.files ?? [])];
    if (files.length === 0) return;
    file.disabled = true;
    void addUploadedBackgrounds(files).then((text) => {
      file.value = '';
      file.disabled = false;
      render();
      setText(status, text);
    });
  });

  render();
}
