// @vitest-environment jsdom
// The content manager over a page: the draft and its save, the checks, the limits, the keyboard, and the
// page given back when it closes or the prayer screen takes the window.
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FINAL_BLOCKING_EVENT } from '../../strict/prayer-screen/StrictFinalController';
import { installFakeBridge, removeFakeBridge } from '../../frame/test-support/bridge.fake';
import { holdKeeps } from '../../frame/test-support/heldKeeps';
import { CONTENT_CHANGED_EVENT, contentLibraryKey, readContentLibrary } from '../../prayer/content/library';
import { openContentManager } from './ContentManager';
import { managerTexts as t } from './texts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let page: HTMLElement;
let opener: HTMLButtonElement;

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');
const status = () => dialog()?.querySelector('[role="status"]')?.textContent ?? '';
const byName = <T extends HTMLElement>(name: string): T => {
  const found = [...(dialog()?.querySelectorAll<T>('button, select, input, textarea') ?? [])].find(
    (el) => el.getAttribute('aria-label') === name || (el.tagName === 'BUTTON' && el.textContent === name),
  );
  if (!found) throw new Error(`${name} is not in the dialog`);
  return found;
};
const listItems = () => [...(dialog()?.querySelectorAll<HTMLButtonElement>('.content-manager-list > button') ?? [])];

async function press(name: string) {
  await act(async () => byName<HTMLButtonElement>(name).click());
}

async function typeInto(name: string, text: string) {
  const box = byName<HTMLTextAreaElement | HTMLInputElement>(name);
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(box), 'value')?.set;
  await act(async () => {
    setter?.call(box, text);
    box.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function chooseGroup(value: string) {
  const select = byName<HTMLSelectElement>(t.groupLabel);
  await act(async () => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

async function key(target: Element, name: string, shiftKey = false) {
  await act(async () => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key: name, shiftKey, bubbles: true, cancelable: true }));
  });
}

async function open(kind: 'coaching' | 'reflection') {
  opener.focus();
  await act(async () => openContentManager(kind));
}

beforeEach(() => {
  localStorage.clear();
  page = document.createElement('main');
  opener = document.createElement('button');
  opener.textContent = 'open';
  page.appendChild(opener);
  document.body.appendChild(page);
});

afterEach(async () => {
  if (dialog()) await press(t.cancel);
  page.remove();
  vi.restoreAllMocks();
});

describe('content manager', () => {
  it('offers the six coaching groups only, without source or note boxes', async () => {
    await open('coaching');
    const groups = [...byName<HTMLSelectElement>(t.groupLabel).options].map((o) => o.value);
    expect(groups).toEqual(['intention', 'finish', 'detach', 'move', 'near', 'prepare']);
    await act(async () => listItems()[0].click());
    expect(listItems()[0].getAttribute('aria-pressed')).toBe('true');
    expect(byName<HTMLTextAreaElement>(t.textLabel).readOnly).toBe(true);
    expect(dialog()?.querySelector(`[aria-label="${t.sourceLabel}"]`)).toBeNull();
    expect(dialog()?.querySelector(`[aria-label="${t.noteLabel}"]`)).toBeNull();
    expect(dialog()?.textContent).toContain(t.originBuiltIn);
    expect(dialog()?.textContent).not.toContain(t.remove);
  });

  it('hiding a built-in text and cancelling leaves the stored library; saving stores it and tells the page', async () => {
    await open('coaching');
    await act(async () => listItems()[1].click());
    const checkbox = dialog()?.querySelector<HTMLInputElement>('.content-enabled input');
    await act(async () => checkbox?.click());
    expect(status()).toBe(t.toggled);
    expect(listItems()[1].querySelector('small')?.textContent).toBe(t.hidden + t.builtIn);
    await press(t.cancel);
    expect(dialog()).toBeNull();
    expect(localStorage.getItem(contentLibraryKey('coaching'))).toBeNull();

    await open('coaching');
    await act(async () => listItems()[1].click());
    await act(async () => dialog()?.querySelector<HTMLInputElement>('.content-enabled input')?.click());
    const changed = vi.fn();
    window.addEventListener(CONTENT_CHANGED_EVENT, changed);
    await press(t.save);
    window.removeEventListener(CONTENT_CHANGED_EVENT, changed);
    expect(dialog()).toBeNull();
    expect(readContentLibrary('coaching').disabled).toEqual(['coach:intention:1']);
    expect(changed).toHaveBeenCalledTimes(1);
  });

  it('an added text left empty blocks the save until it is written or deleted', async () => {
    await open('coaching');
    await press(t.add);
    expect(status()).toBe(t.added);
    expect(document.activeElement).toBe(byName(t.textLabel));
    await press(t.save);
    expect(status()).toBe(t.blank);
    expect(dialog()).not.toBeNull();

    await act(async () => listItems()[0].click());
    await press(t.save);
    expect(status()).toBe(t.incomplete);

    await act(async () => listItems().at(-1)?.click());
    await press(t.remove);
    expect(status()).toBe(t.removed);
    expect(dialog()?.textContent).toContain(t.placeholder);
    await press(t.save);
    expect(dialog()).toBeNull();
  });

  it('an own text is stored trimmed and shown as text, never as markup', async () => {
    await open('coaching');
    await chooseGroup('near');
    await press(t.add);
    await typeInto(t.textLabel, '  <img src=x onerror="alert(1)"> قوم  ');
    expect(listItems().at(-1)?.querySelector('img')).toBeNull();
    expect(listItems().at(-1)?.querySelector('.content-item-text')?.textContent).toBe(
      '  <img src=x onerror="alert(1)"> قوم  ',
    );
    expect(listItems().at(-1)?.querySelector('small')?.textContent).toBe(t.shown + t.own);
    expect(byName<HTMLTextAreaElement>(t.textLabel).maxLength).toBe(600);
    await press(t.save);
    const [item] = readContentLibrary('coaching').custom;
    expect(item).toMatchObject({ group: 'near', text: '<img src=x onerror="alert(1)"> قوم', custom: true });
    expect(item.id).toMatch(/^custom:[0-9a-f-]{36}$/);
  });

  it('a verse of the user own needs a source of three letters; the commit says when it passes', async () => {
    await open('reflection');
    await press(t.add);
    await typeInto(t.textLabel, 'نص آية');
    await typeInto(t.sourceLabel, ' طه ');
    const form = dialog()?.querySelector('form') as HTMLFormElement;
    await act(async () => form.requestSubmit());
    expect(status()).toBe(t.verseSource);
    expect(document.activeElement).toBe(byName(t.sourceLabel));
    await press(t.save);
    expect(dialog()).not.toBeNull();
    await typeInto(t.sourceLabel, 'طه ١٤ ');
    await typeInto(t.noteLabel, ' ملاحظة ');
    await act(async () => form.requestSubmit());
    expect(status()).toBe(t.committed);
    await press(t.save);
    expect(readContentLibrary('reflection').custom[0]).toMatchObject({
      group: 'verse',
      text: 'نص آية',
      source: 'طه ١٤',
      note: 'ملاحظة',
    });
  });

  it('refuses the 101st own text; deleting one allows one more; a deleted hidden text leaves the hidden list', async () => {
    const custom = Array.from({ length: 100 }, (_, i) => ({ id: `custom:${i}`, group: 'thought', text: `t${i}` }));
    localStorage.setItem(
      contentLibraryKey('reflection'),
      JSON.stringify({ disabled: ['custom:5', 'reflection:0'], custom }),
    );
    await open('reflection');
    await chooseGroup('thought');
    await press(t.add);
    expect(status()).toBe(t.limit);
    const fifth = listItems().find((item) => item.textContent?.startsWith('t5'));
    await act(async () => fifth?.click());
    await press(t.remove);
    await press(t.add);
    expect(status()).toBe(t.added);
    await typeInto(t.textLabel, 'جديد');
    await press(t.save);
    const stored = readContentLibrary('reflection');
    expect(stored.custom).toHaveLength(100);
    expect(stored.disabled).toEqual(['reflection:0']);
  });

  it('a storage that refuses keeps the dialog and the draft', async () => {
    await open('coaching');
    await press(t.add);
    await typeInto(t.textLabel, 'نص');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    await press(t.save);
    expect(status()).toBe(t.saveFailed);
    expect(byName<HTMLTextAreaElement>(t.textLabel).value).toBe('نص');
  });

  it('holds the page while open and gives it back on Escape, focus included', async () => {
    const aside = document.createElement('aside');
    aside.setAttribute('inert', '');
    document.body.appendChild(aside);
    await open('coaching');
    expect(page.hasAttribute('inert')).toBe(true);
    expect(document.body.style.overflow).toBe('hidden');
    expect(document.activeElement).toBe(dialog());
    const select = byName<HTMLSelectElement>(t.groupLabel);
    select.focus();
    await key(select, 'Escape');
    expect(dialog()).toBeNull();
    expect(page.hasAttribute('inert')).toBe(false);
    expect(aside.hasAttribute('inert')).toBe(true);
    expect(document.body.style.overflow).toBe('');
    expect(document.activeElement).toBe(opener);
    aside.remove();
  });

  it('Tab and Shift+Tab wrap around the visible, enabled controls', async () => {
    await open('coaching');
    const close = byName<HTMLButtonElement>(t.closeLabel);
    const save = byName<HTMLButtonElement>(t.save);
    await key(dialog() as HTMLElement, 'Tab', true);
    expect(document.activeElement).toBe(save);
    await key(save, 'Tab');
    expect(document.activeElement).toBe(close);
    await key(close, 'Tab', true);
    expect(document.activeElement).toBe(save);
  });

  it('the prayer screen hides the dialog and gives the page back; its end brings the draft back', async () => {
    await open('coaching');
    await press(t.add);
    await typeInto(t.textLabel, 'باقٍ');
    await act(async () => window.dispatchEvent(new CustomEvent(FINAL_BLOCKING_EVENT, { detail: true })));
    expect(document.querySelector('.content-manager-backdrop')?.hasAttribute('hidden')).toBe(true);
    expect(page.hasAttribute('inert')).toBe(false);
    expect(document.body.style.overflow).toBe('');
    await act(async () => window.dispatchEvent(new CustomEvent(FINAL_BLOCKING_EVENT, { detail: false })));
    expect(document.querySelector('.content-manager-backdrop')?.hasAttribute('hidden')).toBe(false);
    expect(page.hasAttribute('inert')).toBe(true);
    expect(document.activeElement).toBe(dialog());
    expect(byName<HTMLTextAreaElement>(t.textLabel).value).toBe('باقٍ');
  });
});

describe('the content manager in the desktop application', () => {
  afterEach(() => removeFakeBridge());

  // Answers the keeps, once the test lets it, until none is left.
  function host(refuse: boolean) {
    const keeps = holdKeeps(installFakeBridge('main'), refuse);
    return async () => {
      while (await act(async () => keeps.answer()));
    };
  }

  it.each([
    ['keeps', false],
    ['refuses', true],
  ])(
    'a save the host %s waits for it: the dialog closes and the page hears of it only once it is kept',
    async (_what, refuse) => {
      const answer = host(refuse);
      const changed = vi.fn();
      window.addEventListener(CONTENT_CHANGED_EVENT, changed);
      try {
        await open('coaching');
        await press(t.add);
        await typeInto(t.textLabel, 'نص جديد');
        await press(t.save);
        await press(t.save);
        expect(dialog(), 'open while the host keeps it').not.toBeNull();
        expect(changed).not.toHaveBeenCalled();
        await answer();
        if (refuse) {
          expect(status()).toBe(t.saveFailed);
          expect(byName<HTMLTextAreaElement>(t.textLabel).value).toBe('نص جديد');
          expect(localStorage.getItem(contentLibraryKey('coaching')), 'the page shows what the host holds').toBeNull();
          expect(changed).not.toHaveBeenCalled();
        } else {
          expect(dialog()).toBeNull();
          expect(readContentLibrary('coaching').custom.map((item) => item.text)).toEqual(['نص جديد']);
          expect(changed).toHaveBeenCalledTimes(1);
        }
      } finally {
        window.removeEventListener(CONTENT_CHANGED_EVENT, changed);
      }
    },
  );
});
