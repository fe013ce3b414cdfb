// The calendar export card, first on the data tab: a period, the prayers and the event titles, a
// preview of what the file will hold, and the export through the host (a download in a plain browser).
import { prayerIds } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import type { AppConfig } from '../../prayer/config/model';
import { addDaysToDateKey, dateKeyInZone } from '../../prayer/dates';
import { pageStorage } from '../../frame/storage';
import { formatTimeOfDay } from '../../prayer/texts';
import { validateConfig } from '../../prayer/config/validate';
import { el, messageOf, setAttr, setDisabled, setHidden, setText } from '../../frame/ui/elements';
import { westernDigits } from '../../frame/digits';
import { setTextWithCounts } from '../../frame/ui/dom';
import { buildCalendarText, calendarEventTitle } from './ics';
import {
  buildCalendarExportPlan,
  DEFAULT_EXPORT_DAYS,
  isChoosableStart,
  MAX_CUSTOM_TITLE_UNITS,
  MAX_EXPORT_DAYS,
  MAX_START_AHEAD_DAYS,
  type CalendarExportOptions,
  type CalendarExportPlan,
} from './plan';
import { readOrCreateExportId, saveCalendarFile } from './save';
import { calendarExportFailedText, CALENDAR_TEXTS, CARD_TEXTS } from './texts';

/** What the card reads of the page host's state. */
export interface CalendarCardState {
  config: AppConfig;
  draft: AppConfig;
  now: number;
}

const arabicNumber = new Intl.NumberFormat('ar-EG');

/** A date key as the user reads it, formatted from 12:00 UTC of the date. */
function formatDateKey(key: string, options: Intl.DateTimeFormatOptions): string {
  const [y, m, d] = key.split('-').map(Number);
  return new Intl.DateTimeFormat('ar-EG', { ...options, timeZone: 'UTC' }).format(new Date(Date.UTC(y, m - 1, d, 12)));
}

function previewText(plan: CalendarExportPlan, config: AppConfig, today: string): string {
  const first = plan.blocks[0];
  const long = { day: 'numeric', month: 'long', year: 'numeric' } as const;
  const lines = [
    `من ${formatDateKey(plan.startDate, long)} إلى ${formatDateKey(plan.endDate, long)} · ${arabicNumber.format(plan.blocks.length)} موعد بحالة «مشغول».`,
    `أول موعد: ${calendarEventTitle(plan, first.prayer)} — ${formatDateKey(dateKeyInZone(first.start, plan.timeZone), { day: 'numeric', month: 'long' })}، من ${formatTimeOfDay(first.start, config)} إلى ${formatTimeOfDay(first.end, config)}.`,
  ];
  if (plan.startDate === today) lines.push(CARD_TEXTS.todayEndedNote);
  return lines.join('\n');
}

function select(id: string, name: string, options: readonly (readonly [string, string])[]): HTMLSelectElement {
  return el('select', { id, 'aria-label': name }, ...options.map(([value, text]) => el('option', { value }, text)));
}

/**
 * The start date box: the date key itself, typed left to right. The engine's own date field would show
 * the date in the system's order (12/16/2026 on an English desktop) inside the Arabic page; the key reads
 * the same everywhere and is what the export takes. The arrow keys step one day within min and max.
 */
function startDateBox(): HTMLInputElement {
  const box = el('input', {
    type: 'text',
    id: 'calendarStartDate',
    dir: 'ltr',
    inputmode: 'numeric',
    maxlength: 10,
    autocomplete: 'off',
    spellcheck: 'false',
    'aria-label': CARD_TEXTS.startName,
  });
  box.addEventListener('keydown', (event) => {
    const step = event.key === 'ArrowUp' ? 1 : event.key === 'ArrowDown' ? -1 : 0;
    if (step === 0 || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    const { min, max } = box;
    if (min === '' || max === '') return;
    // A box that holds no choosable date starts again from the first one.
    const next = isChoosableStart(box.value, min) ? addDaysToDateKey(box.value, step) : min;
    if (next < min || next > max || next === box.value) return;
    box.value = next;
    box.dispatchEvent(new Event('change', { bubbles: true }));
  });
  // Digits typed on an Arabic keyboard are read as the key's digits.
  box.addEventListener('change', () => {
    const plain = westernDigits(box.value).trim();
    if (plain !== box.value) box.value = plain;
  });
  return box;
}

/** Builds the card first in the container; returns its refresh, which the page runs on every change. */
export function buildCalendarExportCard(container: HTMLElement, state: () => CalendarCardState): () => void {
  const start = startDateBox();
  const days = el('input', {
    type: 'number',
    id: 'calendarDays',
    min: 1,
    max: MAX_EXPORT_DAYS,
    step: 1,
    value: DEFAULT_EXPORT_DAYS,
    'aria-label': CARD_TEXTS.daysLabel,
  });
  const visibility = select('calendarVisibility', CARD_TEXTS.visibilityLabel, CARD_TEXTS.visibilityOptions);
  const titleMode = select('calendarTitleMode', CARD_TEXTS.titleModeName, CARD_TEXTS.titleModeOptions);
  const customTitle = el('input', {
    type: 'text',
    id: 'calendarCustomTitle',
    maxlength: MAX_CUSTOM_TITLE_UNITS,
    placeholder: CARD_TEXTS.customPlaceholder,
    'aria-label': CARD_TEXTS.customName,
  });
  const customRow = el(
    'label',
    { id: 'calendarCustomTitleRow', class: 'stitch-field calendar-custom-title', hidden: true },
    el('span', {}, CARD_TEXTS.customLabel),
    customTitle,
  );
  const prayerBoxes = prayerIds.map((id) =>
    el('input', {
      type: 'checkbox',
      value: id,
      checked: true,
      'aria-label': CARD_TEXTS.prayerNamePrefix + arabicPrayerNames[id],
    }),
  );
  const prayersGroup = el(
    'div',
    { class: 'calendar-prayers' },
    ...prayerBoxes.map((box, i) => el('label', {}, box, el('span', {}, arabicPrayerNames[prayerIds[i]]))),
  );
  const windDown = el('input', { type: 'checkbox', id: 'calendarIncludeWindDown' });
  const savedHint = el('p', { id: 'calendarSavedHint', class: 'settings-hint' });
  const preview = el('p', { id: 'calendarPreview', class: 'settings-timing-summary', 'aria-live': 'polite' });
  const button = el(
    'button',
    { type: 'button', id: 'exportPrayerCalendar', class: 'stitch-control' },
    CARD_TEXTS.exportButton,
  );
  const status = el('p', { id: 'calendarExportStatus', role: 'status' });
  const path = el('p', { id: 'calendarExportPath', dir: 'ltr', hidden: true });

  const card = el(
    'section',
    { id: 'settingsCalendarExport', class: 'settings-native-card calendar-export' },
    el('h2', {}, CARD_TEXTS.title),
    el('p', { class: 'settings-hint' }, CARD_TEXTS.lead),
    el('label', { class: 'stitch-field calendar-start' }, el('span', {}, CARD_TEXTS.startLabel), start),
    el(
      'div',
      { class: 'calendar-export-fields' },
      el(
        'label',
        { class: 'stitch-field' },
        el('span', {}, CARD_TEXTS.daysLabel),
        days,
        el('small', {}, CARD_TEXTS.daysHint),
      ),
      el('label', { class: 'stitch-field' }, el('span', {}, CARD_TEXTS.visibilityLabel), visibility),
      el('label', { class: 'stitch-field' }, el('span', {}, CARD_TEXTS.titleModeLabel), titleMode),
      customRow,
    ),
    el('p', { class: 'settings-hint' }, CARD_TEXTS.privacyHint),
    el(
      'details',
      { class: 'calendar-options' },
      el('summary', {}, CARD_TEXTS.optionsSummary),
      el('fieldset', {}, el('legend', {}, CARD_TEXTS.prayersLegend), prayersGroup),
      el('label', { class: 'calendar-winddown' }, windDown, el('span', {}, CARD_TEXTS.windDown)),
      el('p', { class: 'settings-hint' }, CARD_TEXTS.windDownHint),
    ),
    savedHint,
    preview,
    el('p', { class: 'settings-hint' }, CARD_TEXTS.snapshotHint),
    button,
    status,
    path,
    el(
      'details',
      { class: 'calendar-import-help' },
      el('summary', {}, CARD_TEXTS.helpSummary),
      ...CARD_TEXTS.help.map((text) => el('p', {}, text)),
    ),
  );
  container.prepend(card);

  let previewKey: string | null = null;
  let running = false;

  const options = (): CalendarExportOptions => ({
    startDate: start.value,
    prayers: prayerBoxes.filter((box) => box.checked).map((box) => box.value),
    includeWindDown: windDown.checked,
    days: days.value.trim() === '' ? NaN : Number(days.value),
    visibility: visibility.value,
    titleMode: titleMode.value,
    customTitle: customTitle.value,
  });

  const zoneOf = (config: AppConfig): string | null => validateConfig(config)?.timeZone ?? null;

  const refresh = () => {
    const { config, draft, now } = state();
    setHidden(customRow, titleMode.value !== 'custom');
    const zone = zoneOf(config);
    if (zone && Number.isFinite(now)) {
      const today = dateKeyInZone(now, zone);
      setAttr(start, 'min', today);
      setAttr(start, 'max', addDaysToDateKey(today, MAX_START_AHEAD_DAYS));
      const problem = isChoosableStart(start.value, today) ? '' : CALENDAR_TEXTS.startInvalid;
      if (start.validationMessage !== problem) start.setCustomValidity(problem);
      setAttr(start, 'aria-invalid', problem ? 'true' : null);
    }
    setText(
      savedHint,
      JSON.stringify(config) === JSON.stringify(draft) ? CARD_TEXTS.savedHint : CARD_TEXTS.unsavedHint,
    );

    const key = JSON.stringify([config, Math.floor(now / 60_000), options()]);
    if (key === previewKey) return;
    previewKey = key;
    try {
      const plan = buildCalendarExportPlan(config, now, options());
      if (plan.blocks.length === 0) throw new Error(CALENDAR_TEXTS.nothingToExport);
      setTextWithCounts(
        preview,
        previewText(plan, validateConfig(config) as AppConfig, dateKeyInZone(now, plan.timeZone)),
      );
      setDisabled(button, running);
    } catch (error) {
      setDisabled(button, true);
      setTextWithCounts(preview, messageOf(error, CALENDAR_TEXTS.previewFailed));
    }
  };

  const formChanged = () => {
    previewKey = null;
    setText(status, '');
    setHidden(path, true);
    refresh();
  };
  for (const box of prayerBoxes) {
    box.addEventListener('change', () => {
      previewKey = null;
      setText(status, '');
      refresh();
    });
  }
  for (const control of [start, windDown, visibility, titleMode]) control.addEventListener('change', formChanged);
  for (const control of [days, customTitle]) control.addEventListener('input', formChanged);

  button.addEventListener('click', () => {
    refresh();
    if (button.disabled || running) return;
    running = true;
    setDisabled(button, true);
    setHidden(path, true);
    setText(status, CARD_TEXTS.preparing);
    void (async () => {
      try {
        const { config, now } = state();
        const plan = buildCalendarExportPlan(config, now, options());
        const id = readOrCreateExportId(pageStorage());
        const text = buildCalendarText(plan, id, now);
        const result = await saveCalendarFile(text, plan);
        const n = arabicNumber.format(plan.blocks.length);
        if (result.browserDownload) {
          setText(status, `تم تجهيز ${n} موعد. هتلاقي الملف في تنزيلات المتصفح.`);
        } else {
          setText(path, result.path);
          setHidden(path, result.path === '');
          setText(
            status,
            result.folderOpened
              ? `حفظنا ملف فيه ${n} موعد، وفتحنا مكانه في التنزيلات.`
              : `حفظنا ملف فيه ${n} موعد، لكن تعذّر فتح المجلد تلقائيًا. مكان الملف ظاهر تحت.`,
          );
        }
      } catch (error) {
        setHidden(path, true);
        setText(status, calendarExportFailedText(error instanceof Error ? error.message : String(error)));
      } finally {
        running = false;
        previewKey = null;
        refresh();
      }
    })();
  });

  // The form starts from today in the saved settings' zone.
  const { config, now } = state();
  const zone = zoneOf(config);
  if (zone && Number.isFinite(now)) start.value = dateKeyInZone(now, zone);
  refresh();
  return refresh;
}
