// Record or edit one prayer: its place, its timing and optional details. The dialog stores nothing; it
// hands the answer to its caller.
import { useState } from 'react';
import { arabicPrayerNames } from '../../prayer/config/texts';
import { recordPlaceLabels } from '../../prayer/notices';
import type { DayPlan } from '../../prayer/plans';
import type { PrayerRecord, RecordPlace, RecordTiming } from '../../prayer/records';
import {
  detailNames,
  initialRecordForm,
  mosqueOnlyDetails,
  recordDateText,
  showsTiming,
  type RecordDetailsState,
} from './derive';
import { recordTexts as t } from './texts';
import { ModalDialog } from '../../frame/ui/ModalDialog';

export interface RecordPrayerDialogProps {
  plan: Pick<DayPlan, 'key' | 'dateKey' | 'prayer' | 'adhanAt' | 'endsAt'>;
  entry?: PrayerRecord | null;
  initialPlace: RecordPlace;
  now: number;
  demo?: boolean;
  missed?: boolean;
  /** Why the last save was not stored; shown in the dialog, which stays open. */
  error?: string;
  save(place: RecordPlace, timing: RecordTiming | string, details: RecordDetailsState): void;
  remove(): void;
  close(): void;
}

const places: readonly RecordPlace[] = ['mosque', 'home', 'other'];

export function RecordPrayerDialog(props: RecordPrayerDialogProps) {
  const { plan, entry, now, demo = false, missed = false } = props;
  const [form, setForm] = useState(() => initialRecordForm(entry, props.initialPlace, missed));
  const early = plan.adhanAt > now;
  const name = arabicPrayerNames[plan.prayer];
  const shown = detailNames.filter((d) => form.place === 'mosque' || !mosqueOnlyDetails.includes(d));

  return (
    <ModalDialog
      backdropClass="prayer-entry-backdrop"
      className="prayer-entry-dialog"
      labelledBy="prayer-entry-title"
      focusable="select, input, button:not(:disabled)"
      onClose={props.close}
      fallbackFocus={() =>
        [...document.querySelectorAll<HTMLElement>('[data-record-key]')].find(
          (el) => el.dataset.recordKey === plan.key,
        ) ?? null
      }
    >
      <span className="history-badge">{demo ? t.demoBadge : t.badge}</span>
      <h2 id="prayer-entry-title">{(entry ? t.editTitle : t.confirmTitle) + t.prayerWord + name}</h2>
      <p>{recordDateText(plan.dateKey)}</p>
      <label>
        {t.place}
        <select
          aria-label={t.place}
          value={form.place}
          onChange={(event) => setForm({ ...form, place: event.target.value as RecordPlace })}
        >
          {places.map((place) => (
            <option key={place} value={place}>
              {recordPlaceLabels[place]}
            </option>
          ))}
        </select>
      </label>
      {showsTiming(plan, entry, missed, now) && (
        <label>
          {t.timing}
          <select
            aria-label={t.timing}
            value={form.timing}
            onChange={(event) => setForm({ ...form, timing: event.target.value })}
          >
            <option value="on-time">{t.onTime}</option>
            <option value="makeup">{t.makeup}</option>
          </select>
        </label>
      )}
      <fieldset className="prayer-extra-details">
        <legend>{t.details}</legend>
        {shown.map((detail) => (
          <label key={detail}>
            <input
              type="checkbox"
              checked={form.details[detail] === true}
              onChange={(event) => setForm({ ...form, details: { ...form.details, [detail]: event.target.checked } })}
            />
            {t[detail]}
          </label>
        ))}
      </fieldset>
      <p>{t.note}</p>
      <p className="settings-hint">{entry ? t.editHint : t.confirmHint}</p>
      <div className="prayer-entry-actions">
        <button
          type="button"
          className="prayer-entry-primary"
          disabled={early}
          onClick={() => props.save(form.place, form.timing, form.details)}
        >
          {entry ? t.saveEdit : t.saveConfirm}
        </button>
        <button type="button" onClick={props.close}>
          {t.cancel}
        </button>
        {entry && (
          <button type="button" onClick={props.remove}>
            {t.remove}
          </button>
        )}
      </div>
      {early && <p>{t.notYet}</p>}
      {props.error ? (
        <p role="alert" className="prayer-entry-error">
          {props.error}
        </p>
      ) : null}
    </ModalDialog>
  );
}
