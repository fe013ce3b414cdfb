// Tab 2's strict cards: the initial alert (sound controls and the widget previews), the prayer screen
// (the temporary-opening options, its preview and the background library) and the legacy notice.
import { isDesktopApp } from '../../frame/bridge';
import { pageStorage } from '../../frame/storage';
import type { AppConfig, StrictFinalMethod } from '../../prayer/config/model';
import { validateConfig } from '../../prayer/config/validate';
import { buildFinalBackgroundCard } from '../backgrounds/FinalBackgroundCard';
import { append, el, setAttr, setText, svgEl } from '../../frame/ui/elements';
import { actionButton, previewIconAction, settingsCard } from '../frame/fields';
import type { SettingsCardRefresh, SettingsPage } from '../frame/types';
import { hostPreviewDeps, LONG_PREVIEW_MS, SHORT_PREVIEW_MS, startWidgetPreview, type PreviewDeps } from './preview';
import {
  ALERT_HINT,
  ALERT_PREVIEW_LABEL,
  ALERT_TITLE,
  FINAL_HINT,
  FINAL_PREVIEW_LABEL,
  FINAL_TITLE,
  LEGACY_BADGE,
  LEGACY_TITLE,
  LIMIT_CAPTION,
  MESSAGES_PREVIEW_LABEL,
  MESSAGES_SUMMARY,
  METHOD_CAPTION,
  methodOptions,
  minuteOptions,
  MINUTES_CAPTION,
  MUTED_LABEL,
  NO_OPENING,
  OPENING_GROUP_LABEL,
  OPENING_HINT,
  SAMPLE_LABEL,
  SOUND_GROUP_LABEL,
  UNMUTED_LABEL,
} from './texts';

export const PREVIEW_FINAL_EVENT = 'salvek-preview-final';

function svgIcon(className: string, paths: string[]): SVGSVGElement {
  return svgEl(
    'svg',
    {
      class: className,
      width: '18',
      height: '18',
      viewBox: '0 0 24 24',
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': '1.8',
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      'aria-hidden': 'true',
      focusable: 'false',
    },
    ...paths.map((d) => svgEl('path', { d })),
  );
}

const SPEAKER = 'M4 9.5h3.5L12 5.5v13l-4.5-4H4z';

/** An icon button in its wrapper with its tooltip, as the page's other icon actions. */
function iconAction(id: string, icons: SVGSVGElement[]) {
  const button = el('button', { type: 'button', id, class: 'stitch-control settings-icon-control' });
  button.append(...icons);
  const hint = el('span', { class: 'settings-icon-hint', role: 'tooltip', id: `${id}Hint` });
  const wrapper = el('span', { class: 'settings-icon-action' }, button, hint);
  const label = (text: string) => {
    setAttr(button, 'aria-label', text);
    setAttr(button, 'title', text);
    setText(hint, text);
  };
  return { button, wrapper, label };
}

/** A heading with its preview icon beside it. */
function headingWithPreview(heading: HTMLElement, id: string, label: string, run: () => void): HTMLButtonElement {
  const button = actionButton(label);
  button.id = id;
  button.addEventListener('click', () => {
    if (!button.disabled) run();
  });
  previewIconAction(heading, button, label);
  return button;
}

export interface StrictCardsOptions {
  deps?: () => PreviewDeps;
  desktop?: () => boolean;
}

/** Builds the initial alert card into tab 2; returns its refresh. */
export function buildStrictAlertCard(
  panel: HTMLElement,
  page: SettingsPage,
  options: StrictCardsOptions = {},
): SettingsCardRefresh {
  const deps = options.deps ?? (() => hostPreviewDeps(pageStorage()));
  const desktop = (options.desktop ?? isDesktopApp)();
  const card = settingsCard(ALERT_TITLE);
  card.id = 'settingsStrictMode';
  const status = el('p', { id: 'strictPreviewStatus', role: 'status', class: 'settings-hint' });
  const run = (duration: number, test: boolean) => {
    void startWidgetPreview(page.draft(), duration, test, deps()).then((text) => {
      if (status.isConnected) setText(status, text);
    });
  };

  const mute = iconAction('settingsMute', [
    svgIcon('sound-on', [SPEAKER, 'M15.5 9a4 4 0 0 1 0 6', 'M18 6.5a7.5 7.5 0 0 1 0 11']),
    svgIcon('sound-off', [SPEAKER, 'M16 9.5l5 5', 'M21 9.5l-5 5']),
  ]);
  mute.button.addEventListener('click', () => page.props().toggleMute?.());
  const sample = iconAction('settingsSoundSample', [svgIcon('sound-sample', ['M8 5.5v13l10-6.5z'])]);
  sample.label(SAMPLE_LABEL);
  sample.button.addEventListener('click', () => page.props().sound?.());
  const sound = el(
    'div',
    { class: 'settings-presets initial-sound-actions', role: 'group', 'aria-label': SOUND_GROUP_LABEL },
    mute.wrapper,
    sample.wrapper,
  );

  const messagesSummary = el('summary', {}, MESSAGES_SUMMARY);
  const messages = el('details', { id: 'timerMessages', class: 'settings-message-details' }, messagesSummary);
  const heading = card.querySelector('h2') as HTMLElement;
  append(card, el('p', { class: 'settings-hint' }, ALERT_HINT), sound, status, messages);
  panel.appendChild(card);
  const preview = headingWithPreview(heading, 'previewStrictMode', ALERT_PREVIEW_LABEL, () =>
    run(SHORT_PREVIEW_MS, false),
  );
  const test = headingWithPreview(messagesSummary, 'testStrictAttention', MESSAGES_PREVIEW_LABEL, () =>
    run(LONG_PREVIEW_MS, true),
  );
  // Outside the desktop shell there are no widget windows to preview.
  preview.disabled = !desktop;
  test.disabled = !desktop;

  return () => {
    const muted = page.props().muted === true;
    setAttr(mute.button, 'data-muted', String(muted));
    mute.label(muted ? MUTED_LABEL : UNMUTED_LABEL);
  };
}

/**
 * Moves the timer-messages block of the coaching settings into the alert card's collapsible: its heading
 * goes, its other contents follow in order, and the collapsible takes over its id.
 */
export function adoptTimerMessages(block: HTMLElement, root: ParentNode): void {
  const target = root.querySelector<HTMLDetailsElement>('details[id="timerMessages"]');
  if (!target || target === block) return;
  const heading = block.querySelector(':scope > h2, :scope > h3');
  heading?.remove();
  target.append(...Array.from(block.childNodes));
  block.removeAttribute('id');
  block.remove();
}

function choiceList(id: string, caption: string, options: readonly (readonly [string, string])[]) {
  const select = el('select', { id, 'aria-label': caption });
  for (const [value, text] of options) select.appendChild(el('option', { value }, text));
  return { select, label: el('label', { class: 'stitch-field' }, el('span', {}, caption), select) };
}

const arabicNumber = new Intl.NumberFormat('ar-EG');

/** Builds the prayer screen card into tab 2, with the background library inside; returns its refresh. */
export function buildPrayerScreenCard(panel: HTMLElement, page: SettingsPage): SettingsCardRefresh {
  const card = settingsCard(FINAL_TITLE);
  card.id = 'settingsStrictFinal';
  const method = choiceList('strictFinalMethod', METHOD_CAPTION, methodOptions);
  const minutes = choiceList(
    'strictFinalMinutes',
    MINUTES_CAPTION,
    minuteOptions.map((text, i) => [String(i + 1), text] as const),
  );
  const limit = choiceList('strictFinalLimit', LIMIT_CAPTION, [
    ['0', NO_OPENING],
    ...Array.from({ length: 10 }, (_, i) => [String(i + 1), arabicNumber.format(i + 1)] as const),
  ]);
  const group = el(
    'div',
    { id: 'settingsTemporaryOpening', role: 'group', 'aria-label': OPENING_GROUP_LABEL },
    method.label,
    minutes.label,
    limit.label,
  );
  const onChange = () =>
    page.updateDraft({
      strictFinalMethod: method.select.value as StrictFinalMethod,
      strictFinalMinutes: Number(minutes.select.value),
      strictFinalDailyLimit: Number(limit.select.value),
    });
  for (const list of [method, minutes, limit]) list.select.addEventListener('change', onChange);

  const backgrounds = el('div', { class: 'settings-final-background' });
  const heading = card.querySelector('h2') as HTMLElement;
  append(
    card,
    el('p', { class: 'settings-hint' }, FINAL_HINT),
    group,
    el('p', { class: 'settings-hint' }, OPENING_HINT),
  );
  card.appendChild(backgrounds);
  panel.appendChild(card);

  const previewFinal = () => {
    const config = validateConfig(page.draft());
    if (config) window.dispatchEvent(new CustomEvent<AppConfig>(PREVIEW_FINAL_EVENT, { detail: config }));
  };
  headingWithPreview(heading, 'previewStrictFinal', FINAL_PREVIEW_LABEL, previewFinal);
  // The library stores its own choices at once: it reads the saved settings, not the draft.
  buildFinalBackgroundCard(backgrounds, () => page.props().config, previewFinal);

  return () => {
    const draft = page.draft();
    const values: [HTMLSelectElement, string][] = [
      [method.select, String(draft.strictFinalMethod ?? 'confirm')],
      [minutes.select, String(draft.strictFinalMinutes ?? 2)],
      [limit.select, String(draft.strictFinalDailyLimit ?? 2)],
    ];
    for (const [select, value] of values) {
      if (select.value !== value) select.value = value;
    }
  };
}

/** The notice, last in tab 2, that the older reminder system is not available. */
export function buildLegacyNotice(panel: HTMLElement): void {
  panel.appendChild(
    el(
      'div',
      { id: 'settingsLegacy', class: 'settings-legacy-zone' },
      el(
        'div',
        { class: 'coming-feature', 'aria-disabled': 'true' },
        el('div', {}, el('strong', {}, LEGACY_TITLE), el('span', { class: 'coming-badge' }, LEGACY_BADGE)),
      ),
    ),
  );
}
