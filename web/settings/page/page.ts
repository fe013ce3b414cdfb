// The settings page: header with the save button and its status, five tabs with their panels, and
// the binding of every control marked with `data-field` to the settings draft. The page edits only
// the draft, which the main window's root keeps; the root's save turns it into the settings.
import { copyOfDefaultConfig, type AppConfig } from '../../prayer/config/model';
import { cloneJson } from '../../prayer/plain';
import { settingsCards } from './cards';
import { setAttr, setDisabled, setHidden, setText } from '../../frame/ui/elements';
import { acceptArabicDigits, fieldText, parseNumberField } from '../frame/fields';
import { rememberSettingsTab, storedSettingsTab, tabForKey, TAB_COUNT, HIDDEN_TAB } from '../frame/tabs';
import {
  SAVE_BUTTON_TEXT,
  SAVE_SCOPE_TEXT,
  SETTINGS_LEAD,
  SETTINGS_TITLE,
  settingsTabs,
  STATUS_FIELDS_INVALID,
  STATUS_SAVED,
  STATUS_STORAGE_FAILED,
  STATUS_UNSAVED,
  TABS_LABEL,
  TOUR_BUTTON_TEXT,
} from '../frame/texts';
import type { SettingsCardRefresh, SettingsPage, SettingsPageProps } from '../frame/types';
import { validateSettingsDraft, type SettingsFieldErrors } from '../frame/validate';

export type { SettingsPageProps } from '../frame/types';

export const START_TOUR_EVENT = 'salvek-start-tour';

function tabMarkup(index: number): string {
  const { caption, icon } = settingsTabs[index];
  const hidden = index === HIDDEN_TAB;
  return (
    `<button type="button" id="settings-tab-${index}" class="settings-tab"` +
    (hidden ? ' hidden' : ` role="tab" aria-controls="settings-panel-${index}" aria-selected="false" tabindex="-1"`) +
    `><span class="material-symbols-outlined" aria-hidden="true">${icon}</span><span>${caption}</span></button>`
  );
}

function panelMarkup(index: number): string {
  return (
    `<section id="settings-panel-${index}" class="settings-tab-panel" role="tabpanel"` +
    ` aria-labelledby="settings-tab-${index}" hidden></section>`
  );
}

const indexes = Array.from({ length: TAB_COUNT }, (_, i) => i);

/** The page's fixed markup; the page host puts it after the app bar. Our own texts only. */
export const settingsPageTemplate =
  `<main class="settings-page flex-1" data-purpose="settings-page">` +
  `<header class="settings-header">` +
  `<div class="settings-heading"><h1>${SETTINGS_TITLE}</h1><p>${SETTINGS_LEAD}</p></div>` +
  `<div class="settings-save">` +
  `<button type="button" id="btn-save" class="stitch-control settings-save-button" disabled>` +
  `<span class="material-symbols-outlined" aria-hidden="true">done_all</span><span>${SAVE_BUTTON_TEXT}</span></button>` +
  `<p id="settingsSaveStatus" role="status"></p>` +
  `</div>` +
  `<p class="settings-save-scope">${SAVE_SCOPE_TEXT}</p>` +
  `</header>` +
  `<div class="settings-tabs" role="tablist" aria-label="${TABS_LABEL}">${indexes.map(tabMarkup).join('')}</div>` +
  indexes.map(panelMarkup).join('') +
  `<footer class="salvek-about-footer">` +
  `<button type="button" id="settingsTourReplay" class="stitch-control">${TOUR_BUTTON_TEXT}</button>` +
  `</footer>` +
  `</main>`;

/** Marks tab k selected and shows its panel; by keyboard the focus follows. */
export function selectSettingsTab(root: ParentNode, index: number, focus: boolean): void {
  for (const i of indexes) {
    const tab = root.querySelector<HTMLElement>(`#settings-tab-${i}`);
    const panel = root.querySelector<HTMLElement>(`#settings-panel-${i}`);
    const selected = i === index;
    if (tab && i !== HIDDEN_TAB) {
      setAttr(tab, 'aria-selected', String(selected));
      setAttr(tab, 'tabindex', selected ? '0' : '-1');
    }
    setHidden(panel, !selected);
    if (selected && focus) tab?.focus();
  }
  rememberSettingsTab(index);
}

function isCheckable(control: Element): control is HTMLInputElement {
  return control instanceof HTMLInputElement && (control.type === 'checkbox' || control.type === 'radio');
}

type FieldControl = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

function isFieldControl(element: Element | null): element is FieldControl {
  return (
    element instanceof HTMLInputElement ||
    element instanceof HTMLSelectElement ||
    element instanceof HTMLTextAreaElement
  );
}

/** The draft value a bound control holds. */
function controlValue(control: FieldControl): unknown {
  if (control instanceof HTMLInputElement && control.type === 'checkbox') return control.checked;
  if (control instanceof HTMLInputElement && control.type === 'number') return parseNumberField(control.value);
  return control.value;
}

/** The field key of a box: its top-level field, or its mosque id with property (and prayer). */
function fieldKey(control: Element): string | null {
  const field = control.getAttribute('data-field');
  if (field) return field;
  const mosque = control.getAttribute('data-mosque');
  const property = control.getAttribute('data-property');
  if (mosque === null || property === null) return null;
  const prayer = control.getAttribute('data-prayer');
  return prayer !== null ? `${mosque}:${property}:${prayer}` : `${mosque}:${property}`;
}

const errorBoxes =
  'input[data-field], textarea[data-field], input[data-mosque][data-property], textarea[data-mosque][data-property]';

function hasErrorLine(control: HTMLInputElement | HTMLTextAreaElement): boolean {
  return !(control instanceof HTMLInputElement) || !['checkbox', 'radio', 'range', 'file'].includes(control.type);
}

/**
 * Builds the page inside the container that holds the template and returns its refresh, which the
 * page host runs after every render of the main window.
 */
export function buildSettingsPage(container: HTMLElement, props: () => SettingsPageProps): () => void {
  const root = container;
  let pending: { base: AppConfig; written: AppConfig } | null = null;

  const draft = (): AppConfig => {
    const current = props().draft;
    if (pending && pending.base === current) return pending.written;
    pending = null;
    return current;
  };
  const replaceDraft = (next: AppConfig) => {
    pending = { base: props().draft, written: next };
    props().setDraft(next);
  };
  const page: SettingsPage = {
    root,
    props,
    draft,
    replaceDraft,
    updateDraft: (fields) => replaceDraft(Object.assign(cloneJson(draft()), cloneJson(fields))),
  };

  // Tabs.
  const tabs = root.querySelectorAll<HTMLElement>('.settings-tabs [role="tab"]');
  for (const tab of tabs) {
    const index = Number(tab.id.slice('settings-tab-'.length));
    tab.addEventListener('click', () => selectSettingsTab(root, index, false));
    tab.addEventListener('keydown', (event) => {
      const next = tabForKey(index, event.key);
      if (next === null) return;
      event.preventDefault();
      selectSettingsTab(root, next, true);
    });
  }

  // The header, the footer and the reset button of the data card.
  const saveButton = root.querySelector<HTMLButtonElement>('#btn-save');
  const status = root.querySelector<HTMLElement>('#settingsSaveStatus');
  saveButton?.addEventListener('click', () => {
    if (saveButton.disabled) return;
    void Promise.resolve()
      .then(() => props().save())
      .catch(() => undefined);
  });
  root.querySelector('#settingsTourReplay')?.addEventListener('click', () => {
    window.dispatchEvent(new Event(START_TOUR_EVENT));
  });
  root.addEventListener('click', (event) => {
    const target = event.target instanceof Element ? event.target.closest('#btn-reset') : null;
    if (target && !(target as HTMLButtonElement).disabled) replaceDraft(copyOfDefaultConfig());
  });

  // Number boxes read digits typed on an Arabic keyboard as 0-9.
  acceptArabicDigits(root);

  // Every control marked with a top-level field writes the draft on each input.
  root.addEventListener('input', (event) => {
    const control = event.target instanceof Element ? event.target.closest('[data-field]') : null;
    if (!isFieldControl(control) || (control instanceof HTMLInputElement && control.type === 'radio')) return;
    const field = control.getAttribute('data-field') as string;
    page.updateDraft({ [field]: controlValue(control) } as Partial<AppConfig>);
  });

  // The cards, each into its tab's panel in list order.
  const refreshes: SettingsCardRefresh[] = [];
  for (const card of settingsCards) {
    const panel = root.querySelector<HTMLElement>(`#settings-panel-${card.tab}`);
    if (!panel) continue;
    const refresh = card.build(panel, page);
    if (refresh) refreshes.push(refresh);
  }

  selectSettingsTab(root, storedSettingsTab(), false);

  const errorLines = new WeakMap<Element, HTMLElement>();
  const errorLineOf = (control: HTMLInputElement | HTMLTextAreaElement, key: string): HTMLElement => {
    let line = errorLines.get(control);
    if (!line) {
      line = document.createElement('span');
      line.className = 'settings-field-error';
      line.id = `settings-error-${key.replace(/:/g, '-')}`;
      line.hidden = true;
      const label = control.closest('label');
      if (label) label.appendChild(line);
      else control.insertAdjacentElement('afterend', line);
      errorLines.set(control, line);
    }
    return line;
  };

  const showErrors = (errors: SettingsFieldErrors) => {
    for (const control of root.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>(errorBoxes)) {
      if (!hasErrorLine(control)) continue;
      const key = fieldKey(control);
      if (key === null) continue;
      const message = Object.prototype.hasOwnProperty.call(errors, key) ? errors[key] : '';
      const line = errorLineOf(control, key);
      setText(line, message);
      setHidden(line, message === '');
      setAttr(control, 'aria-invalid', message === '' ? 'false' : 'true');
      const described = (control.getAttribute('aria-describedby') ?? '')
        .split(' ')
        .filter((id) => id && id !== line.id);
      if (message !== '') described.push(line.id);
      setAttr(control, 'aria-describedby', described.length > 0 ? described.join(' ') : null);
    }
  };

  const syncValues = (current: AppConfig) => {
    for (const control of root.querySelectorAll('[data-field]')) {
      if (!isFieldControl(control)) continue;
      const value = (current as unknown as Record<string, unknown>)[control.getAttribute('data-field') as string];
      if (isCheckable(control)) {
        if (control.type === 'checkbox' && control.checked !== Boolean(value)) control.checked = Boolean(value);
        continue;
      }
      if (control === document.activeElement) continue;
      const text = fieldText(value);
      if (control.value !== text) control.value = text;
    }
  };

  return () => {
    if (!root.isConnected) return;
    const p = props();
    const current = draft();
    const errors = validateSettingsDraft(current);
    for (const refresh of refreshes) refresh(errors);
    const failed = Object.keys(errors).length > 0;
    const dirty = JSON.stringify(current) !== JSON.stringify(p.config);
    setDisabled(saveButton, !dirty || failed);
    setText(
      status,
      p.storageError ? STATUS_STORAGE_FAILED : failed ? STATUS_FIELDS_INVALID : dirty ? STATUS_UNSAVED : STATUS_SAVED,
    );
    showErrors(errors);
    syncValues(current);
  };
}
