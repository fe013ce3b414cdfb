// @vitest-environment jsdom
// The prayer-screen background card: what each control stores at once, the empty-pool refusal, delete and
// undo with their order, and failed writes that leave the setting in force.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FINAL_BACKGROUND_KEY } from '../../backgrounds/finalBackground';
import { cssUrl, photoBackgrounds, swatchTools, UPLOADED_BACKGROUNDS_KEY } from '../../backgrounds/library';
import { CARD_TEXTS as t } from '../../backgrounds/texts';
import { installFakeBridge, removeFakeBridge } from '../../frame/test-support/bridge.fake';
import { holdKeeps } from '../../frame/test-support/heldKeeps';
import { buildFinalBackgroundCard } from './FinalBackgroundCard';

const upload = (n: number) => ({ id: `upload-${n}`, name: `p${n}`, image: 'data:image/webp;base64,QQ' });
const stored = () => JSON.parse(localStorage.getItem(FINAL_BACKGROUND_KEY) ?? 'null');
const uploads = () =>
  (JSON.parse(localStorage.getItem(UPLOADED_BACKGROUNDS_KEY) ?? '[]') as { id: string }[]).map((u) => u.id);

function card(config: object = {}) {
  document.body.innerHTML = '<div id="host"></div>';
  buildFinalBackgroundCard(document.getElementById('host')!, () => config);
  const q = <T extends Element>(s: string) => document.querySelector<T>(s)!;
  return {
    select: q<HTMLSelectElement>('#finalBackgroundChoice'),
    motion: q<HTMLInputElement>('#finalBackgroundMotion'),
    undo: q<HTMLButtonElement>('#undoFinalBackground'),
    status: () => q('[role="status"]').textContent,
    tile: (id: string) => q(`[data-final-background="${id}"]`).closest('.background-library-tile')!,
    pool: (id: string) =>
      q(`[data-final-background="${id}"]`)
        .closest('.background-library-tile')!
        .querySelector<HTMLInputElement>('input')!,
    change: (el: HTMLInputElement | HTMLSelectElement) => el.dispatchEvent(new Event('change')),
  };
}

// A change is shown once it is kept: a moment later even where nobody keeps a copy.
const settle = async () => {
  for (let i = 0; i < 4; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

let realSetItem: Storage['setItem'];
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  realSetItem = Storage.prototype.setItem;
});
afterEach(() => {
  Storage.prototype.setItem = realSetItem;
  vi.restoreAllMocks();
});
const refuseKey = (key: string) => {
  Storage.prototype.setItem = function (k: string, v: string) {
    if (k === key) throw new DOMException('full', 'QuotaExceededError');
    realSetItem.call(this, k, v);
  };
};

describe('the background card', () => {
  it("shows the swatches through small copies: a built-in picture's drawn with it, an upload's made once", async () => {
    const wide = { id: 'upload-7', name: 'wide', image: 'data:image/webp;base64,V0lERQ' };
    const broken = { id: 'upload-8', name: 'broken', image: 'data:image/webp;base64,QlJPS0VO' };
    localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify([wide, broken]));
    const copy = vi.spyOn(swatchTools, 'scaledCopy').mockImplementation(async (src, width) => {
      if (src === broken.image) throw new Error('bad');
      return `data:image/webp;base64,U01BTEw${width}`;
    });
    const art = (id: string) =>
      document.querySelector<HTMLElement>(`[data-final-background="${id}"] .background-library-swatch`)!.style
        .backgroundImage;
    card();
    const steps = photoBackgrounds.find((e) => e.id === 'steps19')!;
    expect(art('steps19')).toBe(cssUrl(steps.swatch!));
    expect(steps.swatch).not.toBe(steps.image);
    // An upload's swatch stays empty until its copy is made: the whole picture is never shown there.
    expect(art('upload-7')).toBe('');
    await vi.waitFor(() => expect(art('upload-7')).toBe(cssUrl('data:image/webp;base64,U01BTEw480')));
    // One that cannot be copied shows its picture.
    await vi.waitFor(() => expect(art('upload-8')).toBe(cssUrl(broken.image)));
    // A card built again uses the copies made.
    card();
    await vi.waitFor(() => expect(art('upload-7')).toBe(cssUrl('data:image/webp;base64,U01BTEw480')));
    expect(copy).toHaveBeenCalledTimes(2);
  });

  it('shows the derived setting and stores nothing until a change', () => {
    const c = card({ strictFinalBackground: 'steps19' });
    expect(c.select.value).toBe('steps19');
    expect([...c.select.options].slice(-2).map((o) => o.value)).toEqual(['rotate', 'random']);
    expect(c.motion.checked).toBe(true);
    expect(c.tile('steps19').querySelector('button')!.getAttribute('aria-pressed')).toBe('true');
    expect(c.tile('sage').querySelector('.background-library-delete')).toBeNull();
    expect(c.undo.hidden).toBe(true);
    expect(stored()).toBeNull();
  });

  it('stores choice, motion and pool at once with their text', async () => {
    const c = card();
    (c.tile('arch16').querySelector('button') as HTMLButtonElement).click();
    await settle();
    expect(stored()).toMatchObject({ choice: 'arch16' });
    expect(c.status()).toBe(t.saved);
    c.select.value = 'rotate';
    c.change(c.select);
    await settle();
    c.motion.checked = false;
    c.change(c.motion);
    await settle();
    c.pool('sage').checked = false;
    c.change(c.pool('sage'));
    await settle();
    expect(stored()).toEqual({
      choice: 'rotate',
      pool: ['cream', 'sunrise', 'aurora18', 'soft8', 'arch16', 'horizon17', 'steps19'],
      motion: false,
      forceMotion: true,
    });
  });

  it('unticking the last pool box ticks it again and stores nothing', async () => {
    localStorage.setItem(FINAL_BACKGROUND_KEY, JSON.stringify({ choice: 'rotate', pool: ['soft8'], motion: true }));
    const c = card();
    const before = localStorage.getItem(FINAL_BACKGROUND_KEY);
    c.pool('soft8').checked = false;
    c.change(c.pool('soft8'));
    await settle();
    expect(c.pool('soft8').checked).toBe(true);
    expect(c.status()).toBe(t.poolNeedsOne);
    expect(localStorage.getItem(FINAL_BACKGROUND_KEY)).toBe(before);
  });

  it('a failed save keeps the setting in force and shows it', async () => {
    const c = card();
    refuseKey(FINAL_BACKGROUND_KEY);
    c.select.value = 'soft8';
    c.change(c.select);
    await settle();
    expect(c.status()).toBe(t.saveFailed);
    expect(c.select.value).toBe('aurora18');
  });

  it('deleting the chosen, only pooled upload falls back to sage; undo restores setting and list order', async () => {
    localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify([upload(1), upload(2), upload(3)]));
    const setting = { choice: 'upload-2', pool: ['upload-2'], motion: true, forceMotion: true };
    localStorage.setItem(FINAL_BACKGROUND_KEY, JSON.stringify(setting));
    const c = card();
    (c.tile('upload-2').querySelector('.background-library-delete') as HTMLButtonElement).click();
    await settle();
    expect(uploads()).toEqual(['upload-1', 'upload-3']);
    expect(stored()).toEqual({ choice: 'sage', pool: ['sage'], motion: true, forceMotion: true });
    expect(c.status()).toBe(t.deleted);
    expect(c.undo.hidden).toBe(false);
    expect(document.querySelector('[data-final-background="upload-2"]')).toBeNull();
    c.undo.click();
    await settle();
    expect(uploads()).toEqual(['upload-1', 'upload-3', 'upload-2']);
    expect(stored()).toEqual(setting);
    expect(c.status()).toBe(t.restored);
    expect(c.undo.hidden).toBe(true);
    expect(c.select.value).toBe('upload-2');
  });

  it('a deletion whose setting write fails puts the list back', async () => {
    localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify([upload(1)]));
    const c = card();
    refuseKey(FINAL_BACKGROUND_KEY);
    (c.tile('upload-1').querySelector('.background-library-delete') as HTMLButtonElement).click();
    await settle();
    expect(uploads()).toEqual(['upload-1']);
    expect(c.status()).toBe(t.deleteFailed);
    expect(c.undo.hidden).toBe(true);
  });

  it('undo never pushes the library past 12: with the list full again it is refused and nothing changes', async () => {
    localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify([upload(1)]));
    const c = card();
    (c.tile('upload-1').querySelector('.background-library-delete') as HTMLButtonElement).click();
    await settle();
    const full = Array.from({ length: 12 }, (_, i) => upload(100 + i));
    localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify(full));
    const setting = localStorage.getItem(FINAL_BACKGROUND_KEY);
    c.undo.click();
    await settle();
    expect(uploads()).toHaveLength(12);
    expect(uploads()).not.toContain('upload-1');
    expect(localStorage.getItem(FINAL_BACKGROUND_KEY)).toBe(setting);
    expect(c.status()).toBe(t.restoreFailed);
  });

  it('shows labels as text, never as markup', () => {
    localStorage.setItem(
      UPLOADED_BACKGROUNDS_KEY,
      JSON.stringify([{ ...upload(1), name: '<img src=x onerror=alert(1)>' }]),
    );
    const c = card();
    expect(c.tile('upload-1').querySelector('img')).toBeNull();
    expect(c.tile('upload-1').textContent).toContain('<img src=x onerror=alert(1)>');
  });
});

describe('the background card in the desktop application', () => {
  afterEach(() => removeFakeBridge());

  // Each change: what it does on the card, its text once kept and its failure text.
  const changes: [string, (c: ReturnType<typeof card>) => void, string, string][] = [
    [
      'a choice',
      (c) => {
        c.select.value = 'soft8';
        c.change(c.select);
      },
      t.saved,
      t.saveFailed,
    ],
    [
      'a deletion',
      (c) => (c.tile('upload-2').querySelector('.background-library-delete') as HTMLButtonElement).click(),
      t.deleted,
      t.deleteFailed,
    ],
  ];

  it.each(changes)('%s is announced only once the host keeps it', async (_what, run, saved, failed) => {
    for (const refuse of [true, false]) {
      localStorage.clear();
      localStorage.setItem(UPLOADED_BACKGROUNDS_KEY, JSON.stringify([upload(1), upload(2)]));
      const keeps = holdKeeps(installFakeBridge('main'), refuse);
      const c = card();
      run(c);
      await settle();
      expect(c.status(), 'nothing is said while the host keeps it').toBe('');
      while (keeps.answer()) await settle();
      expect(c.status()).toBe(refuse ? failed : saved);
      expect(stored() !== null, 'the page holds what the host holds').toBe(!refuse);
      expect(uploads()).toEqual(refuse || saved === t.saved ? ['upload-1', 'upload-2'] : ['upload-1']);
    }
  });
});
