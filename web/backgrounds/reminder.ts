// Backgrounds of the day page's reminder card: the preparation card and the side reminder. The setting is
// only read; a varied background is picked when its element comes into view, not at every refresh.
// Both stay although the strict preset, which every stored configuration carries, never opens either card.
import { pageSessionStorage, pageStorage, readStoredText, type KeyValueStorage } from '../frame/storage';
import {
  auroraImage,
  cssUrl,
  readUploadedBackgrounds,
  reminderBackgroundChoices,
  reminderBackgroundIds,
  sunriseImage,
} from './library';
import { REMINDER_BACKGROUNDS_KEY, BACKGROUND_LAST_PREFIX } from '../frame/keys';

export interface ReminderBackgroundSetting {
  main: string;
  side: string;
  view: 'fullscreen' | 'window';
  motion: boolean;
  forceMotion: boolean;
  mainPool?: string[];
  sidePool?: string[];
}

export const defaultReminderBackgrounds: Readonly<ReminderBackgroundSetting> = Object.freeze({
  main: 'aurora',
  side: 'sunrise',
  view: 'window',
  motion: false,
  forceMotion: false,
});

const isVaried = (value: string) => value === 'rotate' || value === 'random';

/** The reminder setting as stored, every field validated; never fails. */
export function readReminderBackgrounds(storage: KeyValueStorage | null = pageStorage()): ReminderBackgroundSetting {
  let stored: unknown;
  try {
    stored = JSON.parse(readStoredText(storage, REMINDER_BACKGROUNDS_KEY) ?? '{}');
  } catch {
    return { ...defaultReminderBackgrounds };
  }
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...defaultReminderBackgrounds };
  const s = stored as Record<string, unknown>;
  const valid = new Set([
    ...reminderBackgroundChoices.map((c) => c.id),
    ...readUploadedBackgrounds(storage).map((u) => u.id),
  ]);
  const id = (value: unknown, fallback: string) =>
    typeof value === 'string' && valid.has(value) ? value : s.enabled === false ? 'rotate' : fallback;
  const pool = (value: unknown) =>
    Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string' && valid.has(v)) : undefined;
  const setting: ReminderBackgroundSetting = {
    main: id(s.main, 'aurora'),
    side: id(s.side, 'sunrise'),
    view: s.view === 'fullscreen' ? 'fullscreen' : 'window',
    motion: s.motion === true,
    forceMotion: s.forceMotion === true,
  };
  const mainPool = pool(s.mainPool);
  const sidePool = pool(s.sidePool);
  if (mainPool) setting.mainPool = mainPool;
  if (sidePool) setting.sidePool = sidePool;
  return setting;
}

/** The next position in a pool of n: the one after the last for rotate, another one at random for random. */
export function nextBackgroundIndex(mode: 'rotate' | 'random', last: number, r: number, n: number): number {
  if (mode === 'rotate') return (last + 1) % n;
  if (last < 0) return Math.floor(r * n);
  return (last + 1 + Math.floor(r * (n - 1))) % n;
}

interface BackgroundMemo {
  visible: boolean;
  choice: string;
  type: string;
  pool: string;
}

const memos = new WeakMap<Element, BackgroundMemo>();

function readLast(key: string, session: KeyValueStorage | null): string | null {
  return readStoredText(session, key);
}

function writeLast(key: string, id: string, session: KeyValueStorage | null): void {
  try {
    session?.setItem(key, id);
  } catch {
    // a pick that cannot be remembered is still shown
  }
}

function toggle(el: Element, cls: string, on: boolean) {
  if (el.classList.contains(cls) !== on) el.classList.toggle(cls, on);
}

/** Dresses the preparation card and the side reminder under `root` from the reminder setting. */
export function applyReminderBackground(
  root: ParentNode,
  modalId = 'prepModal',
  cardId = 'prepModalCard',
  random: () => number = Math.random,
  storage: KeyValueStorage | null = pageStorage(),
  session: KeyValueStorage | null = pageSessionStorage(),
): void {
  const setting = readReminderBackgrounds(storage);
  const modal = root.querySelector(`#${modalId}`);
  if (modal) toggle(modal, 'notification-fullscreen', setting.view === 'fullscreen');

  const pairs: [string, 'main' | 'side'][] = [
    [cardId, 'main'],
    ['sideReminderWidget', 'side'],
  ];
  for (const [elementId, which] of pairs) {
    const element = root.querySelector<HTMLElement>(`#${elementId}`);
    if (!element) continue;
    const uploads = readUploadedBackgrounds(storage);
    const uploadIds = new Set(uploads.map((u) => u.id));
    const allowed = new Set([...reminderBackgroundIds, ...uploadIds]);
    const storedPool = which === 'main' ? setting.mainPool : setting.sidePool;
    let pool = storedPool ? storedPool.filter((id) => allowed.has(id)) : [...reminderBackgroundIds];
    if (pool.length === 0) pool = ['sage'];
    const signature = pool.join('|');
    const visible =
      which === 'main'
        ? !(modal?.classList.contains('hidden-state') ?? false)
        : !element.classList.contains('hidden-toast');
    const value = setting[which];
    let picked = value;
    if (isVaried(value)) {
      const memo = memos.get(element);
      if (memo && memo.choice === value && memo.pool === signature && (!visible || memo.visible)) {
        picked = memo.type;
      } else {
        const key = BACKGROUND_LAST_PREFIX + elementId;
        const lastId = readLast(key, session);
        let last = lastId === null ? -1 : pool.indexOf(lastId);
        if (visible) {
          last = nextBackgroundIndex(value as 'rotate' | 'random', last, random(), pool.length);
          writeLast(key, pool[last], session);
        }
        picked = last >= 0 ? pool[last] : pool[0];
      }
    }
    memos.set(element, { visible, choice: value, type: picked, pool: signature });

    if (element.getAttribute('data-background') !== picked) element.setAttribute('data-background', picked);
    toggle(
      element,
      'custom-notification-background',
      picked === 'aurora' || picked === 'sunrise' || uploadIds.has(picked),
    );
    toggle(element, 'notification-background-motion', setting.motion && which === 'main');
    toggle(element, 'notification-motion-override', setting.motion && setting.forceMotion);
    const upload = uploads.find((u) => u.id === picked);
    const art = cssUrl(upload ? upload.image : picked === 'aurora' ? auroraImage : sunriseImage);
    if (element.style.getPropertyValue('--notification-art') !== art)
      element.style.setProperty('--notification-art', art);
  }
}

export { REMINDER_BACKGROUNDS_KEY, BACKGROUND_LAST_PREFIX };
