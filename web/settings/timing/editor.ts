// The timing card "متى أنبّهك؟" with its route preview, and the advanced mosque section: the mosque
// editor with its assignments and actions, the early arrival and the planned route features. Every
// control edits the draft; nothing is stored before the page's save.
import { prayerIds, type AppConfig, type Mosque, type PrayerId } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import { isReal } from '../../prayer/plain';
import { simpleJourneyOf, splitJourneyMinutes, usesCustomMosques } from '../../prayer/plans';
import { append, el, setAttr, setDisabled, setHidden, setText, svgEl } from '../../frame/ui/elements';
import { comingFeature, fieldText, parseNumberField, settingsCard } from '../frame/fields';
import type { SettingsCardRefresh, SettingsPage } from '../frame/types';
import {
  editMosque,
  editSimpleJourney,
  MOSQUE_LIMIT,
  prayersUsing,
  reassignMosque,
  setCustomMosques,
  withNewMosque,
  type MosqueProperty,
} from './mosques';
import { enhanceNumberFields, refreshNumberField } from './number';
import { routePreview } from './route';
import {
  ADD_MOSQUE,
  ADVANCED_ROUTE_SUMMARY,
  ASSIGNMENT_PREFIX,
  CANCEL,
  CONFIRM,
  CUSTOM_MOSQUES_CAPTION,
  CUSTOM_SUMMARY,
  DELETE_MOSQUE,
  EARLY_CAPTION,
  EARLY_SUMMARY,
  EDITOR_TITLE_CUSTOM,
  EDITOR_TITLE_SIMPLE,
  IN_MINUTES,
  INVALID_SUMMARY,
  IQAMAH_HEADING,
  KEEP_ONE_TOOLTIP,
  LEAD_CAPTION,
  MINUTE_UNIT,
  MOSQUE_NAME_CAPTION,
  mosqueBoxCaptions,
  mosqueTotal,
  NOT_USED,
  REPLACEMENT_EMPTY,
  REPLACEMENT_LABEL,
  REPLACEMENT_TEXT,
  ROUTE_INFO_LABEL,
  ROUTE_INFO_TOOLTIP,
  ROUTE_LABEL,
  ROUTE_LATER_TITLE,
  routeLaterFeatures,
  SIMPLE_PREPARE_CAPTION,
  SIMPLE_TRAVEL_CAPTION,
  SIMPLE_TRAVEL_LABEL,
  SIMPLE_TRAVEL_NOTE,
  STOP_USING,
  TIMING_TITLE,
  timingSummary,
  usedIn,
} from './texts';

type DurationProperty = keyof typeof mosqueBoxCaptions;
const durationProperties = Object.keys(mosqueBoxCaptions) as DurationProperty[];
/** The boxes a simple-mode first mosque keeps: the rest of its journey comes from the simple figures. */
const simpleModeProperties: readonly string[] = ['congregation', 'iqamah'];

/** A circled small i, 14 px, in the text colour. */
function infoMark(): SVGSVGElement {
  return svgEl(
    'svg',
    { width: '14', height: '14', viewBox: '0 0 16 16', 'aria-hidden': 'true', focusable: 'false' },
    svgEl('circle', { cx: '8', cy: '8', r: '6.75', fill: 'none', stroke: 'currentColor', 'stroke-width': '1.3' }),
    svgEl('circle', { cx: '8', cy: '4.9', r: '0.95', fill: 'currentColor' }),
    svgEl('path', { d: 'M8 7.2v4.6', stroke: 'currentColor', 'stroke-width': '1.5', 'stroke-linecap': 'round' }),
  );
}

function numberBox(attributes: Record<string, string>): HTMLInputElement {
  return el('input', { type: 'number', inputmode: 'decimal', ...attributes });
}

function isFocused(element: Element): boolean {
  return element === document.activeElement;
}

/** Shows a value in a box, unless the user is typing in it. */
function showValue(box: HTMLInputElement, value: unknown): void {
  if (isFocused(box)) return;
  const text = fieldText(value);
  if (box.value !== text) box.value = text;
}

interface MosqueBlock {
  id: string;
  element: HTMLElement;
  total: HTMLElement;
  boxes: HTMLInputElement[];
  refreshActions(draft: AppConfig, custom: boolean): void;
}

function buildSimpleBox(caption: string, label: string, key: 'prepare' | 'travel', note?: string) {
  const box = numberBox({
    id: key === 'prepare' ? 'simplePrepareMinutes' : 'simpleTravelMinutes',
    min: '0',
    max: '120',
    step: '1',
    'aria-label': label,
  });
  const captionRow = el('span', {}, caption);
  if (note) captionRow.appendChild(el('span', { class: 'settings-field-note' }, note));
  const wrapper = el(
    'label',
    { class: 'stitch-field' },
    captionRow,
    el('span', { class: 'settings-minute-value' }, box, el('span', { class: 'settings-minute-unit' }, MINUTE_UNIT)),
  );
  return { box, wrapper };
}

/** Builds the timing card and the advanced mosque section into tab 2; returns their refresh. */
export function buildTimingCards(panel: HTMLElement, page: SettingsPage): SettingsCardRefresh {
  // ---- "متى أنبّهك؟"
  const card = settingsCard(TIMING_TITLE);
  card.id = 'settingsSimpleTiming';
  const lead = el(
    'label',
    { class: 'stitch-field settings-lead' },
    el('span', {}, LEAD_CAPTION),
    numberBox({ 'data-field': 'lead' }),
  );
  const prepare = buildSimpleBox(SIMPLE_PREPARE_CAPTION, SIMPLE_PREPARE_CAPTION, 'prepare');
  const travel = buildSimpleBox(SIMPLE_TRAVEL_CAPTION, SIMPLE_TRAVEL_LABEL, 'travel', SIMPLE_TRAVEL_NOTE);
  const simple = el('div', { class: 'settings-simple-journey' }, prepare.wrapper, travel.wrapper);
  const summary = el('p', { id: 'simpleTimingSummary', class: 'settings-timing-summary' });

  const routeTitle = el('h3', { id: 'compactRouteTitle' });
  // The mark "ⓘ" is drawn: none of the page's fonts has the glyph.
  const info = el('span', {
    class: 'settings-route-help',
    tabindex: '0',
    role: 'img',
    'aria-label': ROUTE_INFO_LABEL,
    title: ROUTE_INFO_TOOLTIP,
  });
  info.appendChild(infoMark());
  const steps = Array.from({ length: 5 }, () => {
    const caption = el('strong', { class: 'settings-route-step-name' });
    const time = el('span', { class: 'settings-route-step-time' });
    const note = el('small', { class: 'settings-route-step-note' });
    return { item: el('li', {}, caption, time, note), caption, time, note };
  });
  const route = el(
    'section',
    { id: 'settingsCompactRoute', 'aria-label': ROUTE_LABEL },
    el('div', { class: 'settings-route-heading' }, routeTitle, info),
    el('ol', { class: 'settings-compact-route' }, ...steps.map((s) => s.item)),
  );
  const custom = el('input', { type: 'checkbox', id: 'useCustomMosques' });
  const customRow = el('label', { class: 'settings-check-row' }, el('span', {}, CUSTOM_MOSQUES_CAPTION), custom);
  append(card, lead, simple, summary, route, customRow);

  // ---- "إعدادات المسجد المتقدمة"
  const editorTitle = el('h2', {}, EDITOR_TITLE_SIMPLE);
  const assignments = el('div', { id: 'mosqueAssignments', class: 'mosque-assignments' });
  const blocksBox = el('div', { id: 'editableMosques', class: 'editable-mosques' });
  const add = el('button', { type: 'button', id: 'addMosque', class: 'stitch-control' }, ADD_MOSQUE);
  const editor = el(
    'section',
    { id: 'settingsMosqueEditor', class: 'settings-native-card' },
    editorTitle,
    assignments,
    blocksBox,
    add,
  );
  const early = el(
    'details',
    { class: 'settings-early-arrival' },
    el('summary', {}, EARLY_SUMMARY),
    el('label', { class: 'stitch-field' }, el('span', {}, EARLY_CAPTION), numberBox({ 'data-field': 'early' })),
  );
  const later = settingsCard(ROUTE_LATER_TITLE);
  for (const [title, text] of routeLaterFeatures) later.appendChild(comingFeature(title, text));
  const advanced = el(
    'details',
    { id: 'settingsAdvancedRoute', class: 'settings-route-advanced' },
    el('summary', {}, ADVANCED_ROUTE_SUMMARY),
    editor,
    early,
    later,
  );
  append(panel, card, advanced);

  // ---- Edits
  const onSimple = (key: 'prepare' | 'travel', box: HTMLInputElement) =>
    box.addEventListener('input', () =>
      page.replaceDraft(editSimpleJourney(page.draft(), key, parseNumberField(box.value))),
    );
  onSimple('prepare', prepare.box);
  onSimple('travel', travel.box);
  custom.addEventListener('change', () => {
    page.replaceDraft(setCustomMosques(page.draft(), custom.checked));
    if (custom.checked) advanced.open = true;
  });
  add.addEventListener('click', () => {
    if (page.draft().mosques.length < MOSQUE_LIMIT) page.replaceDraft(withNewMosque(page.draft()));
  });
  blocksBox.addEventListener('input', (event) => {
    const box = event.target;
    if (!(box instanceof HTMLInputElement)) return;
    const id = box.getAttribute('data-mosque');
    const property = box.getAttribute('data-property') as MosqueProperty | null;
    if (id === null || property === null) return;
    const value = property === 'name' ? box.value : parseNumberField(box.value);
    const prayer = (box.getAttribute('data-prayer') ?? undefined) as PrayerId | undefined;
    page.replaceDraft(editMosque(page.draft(), id, property, value, prayer));
  });

  // ---- Assignments
  const assignmentLists = prayerIds.map((prayer) => {
    const select = el('select', { 'data-assignment': prayer });
    select.addEventListener('change', () => {
      const draft = page.draft();
      page.updateDraft({ mosqueByPrayer: { ...draft.mosqueByPrayer, [prayer]: select.value } });
    });
    assignments.appendChild(
      el('label', { class: 'stitch-field' }, el('span', {}, ASSIGNMENT_PREFIX + arabicPrayerNames[prayer]), select),
    );
    return { prayer, select };
  });

  // ---- Mosque blocks
  let builtIds: string | null = null;
  let builtNames: string | null = null;
  let blocks: MosqueBlock[] = [];

  const buildBlock = (mosque: Mosque): MosqueBlock => {
    const id = mosque.id;
    const total = el('p', { class: 'mosque-total-duration' });
    const name = el('input', { type: 'text', 'data-mosque': id, 'data-property': 'name' });
    const element = el(
      'article',
      { class: 'editable-mosque' },
      total,
      el('label', { class: 'stitch-field' }, el('span', {}, MOSQUE_NAME_CAPTION), name),
    );
    const boxes: HTMLInputElement[] = [name];
    for (const property of durationProperties) {
      const box = numberBox({ 'data-mosque': id, 'data-property': property });
      boxes.push(box);
      element.appendChild(
        el('label', { class: 'stitch-field' }, el('span', {}, mosqueBoxCaptions[property] + IN_MINUTES), box),
      );
    }
    const iqamah = el('div', { class: 'mosque-iqamah' });
    for (const prayer of prayerIds) {
      const box = numberBox({ 'data-mosque': id, 'data-property': 'iqamah', 'data-prayer': prayer });
      boxes.push(box);
      iqamah.appendChild(el('label', {}, el('span', {}, arabicPrayerNames[prayer]), box));
    }
    append(element, el('h3', { class: 'mosque-iqamah-heading' }, IQAMAH_HEADING), iqamah);

    // The actions row: usage, stop using, delete, and the replacement chooser they may open.
    const usage = el('p', { class: 'mosque-usage' });
    const stop = el('button', { type: 'button', class: 'stitch-control', 'data-action': 'stop-using' }, STOP_USING);
    const remove = el('button', { type: 'button', class: 'stitch-control', 'data-action': 'delete' }, DELETE_MOSQUE);
    const choice = el('select', { 'aria-label': REPLACEMENT_LABEL });
    const confirm = el('button', { type: 'button', class: 'stitch-control' }, CONFIRM);
    const cancel = el('button', { type: 'button', class: 'stitch-control' }, CANCEL);
    const chooser = el(
      'div',
      { class: 'mosque-replacement', hidden: true },
      el('p', {}, REPLACEMENT_TEXT),
      choice,
      el('div', { class: 'mosque-replacement-actions' }, confirm, cancel),
    );
    const actions = el('div', { class: 'mosque-actions' }, usage, stop, remove, chooser);
    element.appendChild(actions);
    let removing = true;
    const closeChooser = () => setHidden(chooser, true);
    const openChooser = (withRemoval: boolean) => {
      removing = withRemoval;
      const others = page.draft().mosques.filter((m) => m.id !== id);
      choice.replaceChildren(
        el('option', { value: '' }, REPLACEMENT_EMPTY),
        ...others.map((m) => el('option', { value: m.id }, m.name)),
      );
      choice.value = '';
      confirm.disabled = true;
      setHidden(chooser, false);
      choice.focus();
    };
    choice.addEventListener('change', () => {
      confirm.disabled = choice.value === '';
    });
    remove.addEventListener('click', () => {
      const draft = page.draft();
      if (draft.mosques.length <= 1) return;
      if (prayersUsing(draft, id) === 0) page.replaceDraft(reassignMosque(draft, id, '', true));
      else openChooser(true);
    });
    stop.addEventListener('click', () => {
      const draft = page.draft();
      if (draft.mosques.length > 1 && prayersUsing(draft, id) > 0) openChooser(false);
    });
    confirm.addEventListener('click', () => {
      const draft = page.draft();
      const chosen = choice.value;
      if (chosen !== '' && chosen !== id && draft.mosques.some((m) => m.id === chosen)) {
        page.replaceDraft(reassignMosque(draft, id, chosen, removing));
      }
      closeChooser();
    });
    cancel.addEventListener('click', closeChooser);

    return {
      id,
      element,
      total,
      boxes,
      refreshActions(draft, customMode) {
        setHidden(actions, !customMode);
        const used = prayersUsing(draft, id);
        setText(usage, used > 0 ? usedIn(used) : NOT_USED);
        setHidden(stop, used === 0);
        const only = draft.mosques.length <= 1;
        for (const button of [stop, remove]) {
          setDisabled(button, only);
          setAttr(button, 'title', only ? KEEP_ONE_TOOLTIP : null);
        }
        if (used === 0 && !removing && !chooser.hidden) closeChooser();
      },
    };
  };

  const rebuild = (draft: AppConfig) => {
    blocks = draft.mosques.map(buildBlock);
    blocksBox.replaceChildren(...blocks.map((b) => b.element));
  };

  const refreshAssignments = (draft: AppConfig) => {
    const names = draft.mosques.map((m) => `${m.id}:${m.name}`).join('|');
    if (names !== builtNames) {
      builtNames = names;
      for (const { select } of assignmentLists) {
        select.replaceChildren(...draft.mosques.map((m) => el('option', { value: m.id }, m.name)));
      }
    }
    for (const { prayer, select } of assignmentLists) {
      const value = draft.mosqueByPrayer?.[prayer] ?? '';
      if (select.value !== value) select.value = value;
    }
  };

  const refreshBoxes = (draft: AppConfig, customMode: boolean) => {
    blocks.forEach((block, index) => {
      const mosque = draft.mosques.find((m) => m.id === block.id);
      setHidden(block.element, !customMode && index > 0);
      if (!mosque) return;
      const split = splitJourneyMinutes(mosque);
      for (const box of block.boxes) {
        const property = box.getAttribute('data-property') as string;
        const shown = customMode || simpleModeProperties.includes(property);
        const label = box.closest('label');
        setHidden(label, !shown);
        setDisabled(box, !shown);
        let value: unknown;
        if (property === 'iqamah') value = mosque.iqamah?.[box.getAttribute('data-prayer') as PrayerId];
        else if (property === 'prepare' || property === 'travel') value = split[property];
        else value = (mosque as unknown as Record<string, unknown>)[property];
        showValue(box, value);
        refreshNumberField(box, value);
      }
      block.refreshActions(draft, customMode);
    });
  };

  // The previews keep what they last showed while the draft does not validate.
  const refreshPreviews = (draft: AppConfig, now: number) => {
    const preview = routePreview(draft, now);
    if (!preview) return;
    const validCustom = usesCustomMosques(preview.config);
    setText(editorTitle, validCustom ? EDITOR_TITLE_CUSTOM : EDITOR_TITLE_SIMPLE);
    for (const block of blocks) {
      const mosque = preview.config.mosques.find((m) => m.id === block.id);
      setHidden(block.total, !validCustom || !mosque);
      if (mosque) {
        const split = splitJourneyMinutes(mosque);
        setText(block.total, mosqueTotal(split.prepare + split.travel));
      }
    }
    setText(routeTitle, preview.title);
    preview.steps.forEach((step, i) => {
      setText(steps[i].caption, step.caption);
      setText(steps[i].time, step.time);
      setText(steps[i].note, step.note);
      setHidden(steps[i].note, step.note === '');
    });
  };

  return () => {
    if (!card.isConnected) return;
    const draft = page.draft();
    const customMode = usesCustomMosques(draft);
    if (custom.checked !== customMode) custom.checked = customMode;

    const figures = simpleJourneyOf(draft);
    for (const [box, value] of [
      [prepare.box, figures.prepare],
      [travel.box, figures.travel],
    ] as const) {
      setDisabled(box, customMode);
      setAttr(box, 'aria-invalid', isReal(value, 0, 120) ? 'false' : 'true');
      showValue(box, value);
    }

    const journey = figures.prepare + figures.travel;
    setText(
      summary,
      customMode
        ? CUSTOM_SUMMARY
        : Number.isFinite(draft.lead) && Number.isFinite(journey)
          ? timingSummary(draft.lead, journey)
          : INVALID_SUMMARY,
    );

    setHidden(assignments, !(customMode && draft.mosques.length > 1));
    setHidden(early, !customMode);
    setHidden(add, !customMode);
    setDisabled(add, draft.mosques.length >= MOSQUE_LIMIT);

    const ids = draft.mosques.map((m) => m.id).join('|');
    if (ids !== builtIds) {
      builtIds = ids;
      rebuild(draft);
    }
    refreshAssignments(draft);
    enhanceNumberFields(page.root);
    refreshBoxes(draft, customMode);
    const leadBox = lead.querySelector('input');
    if (leadBox) refreshNumberField(leadBox, draft.lead);
    refreshPreviews(draft, page.props().now);
  };
}
