// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { copyOfDefaultConfig } from '../../prayer/config/model';
import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { parseNumberField } from '../frame/fields';
import { SETTINGS_TAB_KEY } from '../frame/tabs';

let page: SettingsHarness;

beforeEach(() => sessionStorage.clear());
afterEach(() => page?.dispose());

const selectedTab = () =>
  [...page.root.querySelectorAll('[role="tab"][aria-selected="true"]')]
    .map((tab) => tab.id)
    .filter((id) => id.startsWith('settings-'));
const shownPanels = () =>
  [...page.root.querySelectorAll<HTMLElement>('.settings-tab-panel')].filter((p) => !p.hidden).map((p) => p.id);

describe('tabs', () => {
  it('has five panels and hides the second tab with its role', () => {
    page = mountSettings();
    const tabs = [...page.root.querySelectorAll('.settings-tabs > button')];
    expect(tabs.map((t) => t.id)).toEqual([0, 1, 2, 3, 4].map((i) => `settings-tab-${i}`));
    const hidden = page.$('#settings-tab-1');
    expect(hidden.hidden).toBe(true);
    expect(hidden.hasAttribute('role')).toBe(false);
    expect(page.$('#settings-panel-1').hidden).toBe(true);
    expect(page.$('#settings-panel-1').childElementCount).toBe(0);
    expect(page.$('.settings-tabs').getAttribute('aria-label')).toBe('أقسام الإعدادات');
  });

  it.each([
    [null, 0, '0'],
    ['1', 2, '2'],
    ['3', 3, '3'],
    ['9', 0, '0'],
    ['-1', 0, '0'],
    ['2.5', 0, '0'],
    ['a', 0, '0'],
  ])('opens the tab stored as %s', (stored, opened, remembered) => {
    if (stored !== null) sessionStorage.setItem(SETTINGS_TAB_KEY, stored);
    page = mountSettings();
    expect(selectedTab()).toEqual([`settings-tab-${opened}`]);
    expect(shownPanels()).toEqual([`settings-panel-${opened}`]);
    expect(sessionStorage.getItem(SETTINGS_TAB_KEY)).toBe(remembered);
    expect(document.activeElement).not.toBe(page.$(`#settings-tab-${opened}`));
  });

  it.each([
    [4, 'ArrowLeft', 0],
    [0, 'ArrowRight', 4],
    [0, 'ArrowLeft', 2],
    [2, 'ArrowRight', 0],
    [3, 'Home', 0],
    [2, 'End', 4],
  ])('from tab %i, %s selects tab %i and focuses it', (from, key, to) => {
    sessionStorage.setItem(SETTINGS_TAB_KEY, String(from));
    page = mountSettings();
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    page.$(`#settings-tab-${from}`).dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(selectedTab()).toEqual([`settings-tab-${to}`]);
    expect(document.activeElement).toBe(page.$(`#settings-tab-${to}`));
    expect(page.$(`#settings-tab-${to}`).getAttribute('tabindex')).toBe('0');
    expect(sessionStorage.getItem(SETTINGS_TAB_KEY)).toBe(String(to));
  });

  it('leaves other keys alone and selects a clicked tab', () => {
    page = mountSettings();
    const other = new KeyboardEvent('keydown', { key: 'a', bubbles: true, cancelable: true });
    page.$('#settings-tab-0').dispatchEvent(other);
    expect(other.defaultPrevented).toBe(false);
    page.$('#settings-tab-3').click();
    expect(shownPanels()).toEqual(['settings-panel-3']);
  });
});

describe('draft binding, checks and the save line', () => {
  it('parses number boxes as the standard conversion', () => {
    expect([' 7 ', '7.5', ' 7.5 ', '1e1', '12abc', '', '  '].map(parseNumberField)).toEqual([
      7,
      7.5,
      7.5,
      10,
      Number.NaN,
      Number.NaN,
      Number.NaN,
    ]);
  });

  it('starts clean: save disabled and the saved line', () => {
    page = mountSettings();
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
    expect(page.$('#settingsSaveStatus').textContent).toBe('إعدادات الصلاة والصارم محفوظة');
  });

  it('an emptied number box holds NaN, shows empty with its range message and blocks saving', () => {
    page = mountSettings();
    const box = page.$<HTMLInputElement>('input[data-field="latitude"]');
    box.focus();
    page.type('input[data-field="latitude"]', '');
    expect(page.props.draft.latitude).toBeNaN();
    box.blur();
    page.refresh();
    expect(box.value).toBe('');
    const line = page.$('#settings-error-latitude');
    expect(line.textContent).toBe('أدخل قيمة من -89 إلى 89.');
    expect(line.hidden).toBe(false);
    expect(box.getAttribute('aria-invalid')).toBe('true');
    expect(box.getAttribute('aria-describedby')).toBe('settings-error-latitude');
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
    expect(page.$('#settingsSaveStatus').textContent).toBe('راجع الحقول المحددة قبل الحفظ.');
    // Errors in the place fields bring the manual panel up, where the zone can be corrected.
    expect(page.$('#location-manual').hidden).toBe(false);
  });

  it('keeps what the user types in a focused box, and shows the draft once the focus has left', () => {
    page = mountSettings();
    const zone = page.$<HTMLInputElement>('input[data-field="timeZone"]');
    zone.focus();
    page.type('input[data-field="timeZone"]', 'Europe/Ber');
    page.props = { ...page.props, draft: { ...page.props.draft, timeZone: 'Africa/Cairo' } };
    page.refresh();
    expect(zone.value).toBe('Europe/Ber');
    zone.blur();
    page.refresh();
    expect(zone.value).toBe('Africa/Cairo');
  });

  it('a valid edit makes the page dirty and the save button calls the root', () => {
    page = mountSettings();
    page.type('input[data-field="timeZone"]', 'Asia/Dubai');
    expect(page.props.draft.timeZone).toBe('Asia/Dubai');
    expect(page.$('#settingsSaveStatus').textContent).toBe('تغييرات غير محفوظة');
    expect(page.$('#settings-error-timeZone').hidden).toBe(true);
    const save = page.$<HTMLButtonElement>('#btn-save');
    expect(save.disabled).toBe(false);
    save.click();
    return Promise.resolve().then(() => expect(page.saves).toBe(1));
  });

  it('shows the storage failure before any other state', () => {
    page = mountSettings({ storageError: true });
    page.type('input[data-field="timeZone"]', 'nowhere');
    expect(page.$('#settingsSaveStatus').textContent).toBe('تعذر الحفظ المحلي؛ صدّر إعداداتك من تبويب البيانات.');
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
  });

  it('asks to review a draft that only the whole-value check refuses, marking no field', () => {
    const draft = copyOfDefaultConfig();
    draft.mosqueByPrayer.asr = 'missing';
    page = mountSettings({ draft });
    expect(page.$('#settingsSaveStatus').textContent).toBe('راجع الحقول المحددة قبل الحفظ.');
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
    expect(page.root.querySelectorAll('[aria-invalid="true"]')).toHaveLength(0);
  });

  it('reset puts the defaults into the draft only', () => {
    const config = copyOfDefaultConfig();
    config.city = 'برلين';
    config.timeZone = 'Europe/Berlin';
    config.launchAtLogin = true;
    page = mountSettings({ config, draft: structuredClone(config) });
    const reset = document.createElement('button');
    reset.id = 'btn-reset';
    page.$('#settings-panel-4').appendChild(reset);
    reset.click();
    expect(page.props.draft).toEqual(copyOfDefaultConfig());
    expect(page.props.config.city).toBe('برلين');
    expect(page.$('#settingsSaveStatus').textContent).toBe('تغييرات غير محفوظة');
  });

  it('an edit right after another starts from it, even before the root has rendered', () => {
    let pending: (() => void) | null = null;
    page = mountSettings();
    const render = page.props.setDraft;
    page.props = {
      ...page.props,
      setDraft: (next) => {
        pending = () => render(next);
      },
    };
    page.type('input[data-field="timeZone"]', 'Asia/Dubai');
    page.type('input[data-field="city"]', 'دبي');
    (pending as unknown as () => void)();
    expect(page.props.draft.timeZone).toBe('Asia/Dubai');
    expect(page.props.draft.city).toBe('دبي');
  });

  it('the tour button asks for the tour', () => {
    page = mountSettings();
    let asked = 0;
    const listener = () => (asked += 1);
    window.addEventListener('salvek-start-tour', listener);
    page.$('#settingsTourReplay').click();
    window.removeEventListener('salvek-start-tour', listener);
    expect(asked).toBe(1);
  });
});
