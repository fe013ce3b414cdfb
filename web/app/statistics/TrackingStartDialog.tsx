// The tracking start's editor: the current start, today or yesterday. The root keeps the rule
// (`isAllowedTrackingStart`) and refuses anything else with its own message.
import { useState } from 'react';
import { addDaysToDateKey } from '../../prayer/dates';
import { isAllowedTrackingStart } from '../../prayer/missed';
import { ModalDialog } from '../../frame/ui/ModalDialog';
import { formatLongDate } from './format';

export const trackingTexts = {
  title: 'بداية المتابعة',
  text: 'تبدأ المتابعة تلقائيًا يوم أول استخدام، وتظل بدايتك محفوظة. يمكنك اختيار اليوم أو أمس فقط، أو الاحتفاظ بتاريخك الحالي.',
  label: 'تاريخ البداية',
  selectName: 'تاريخ بداية المتابعة',
  current: 'البداية الحالية',
  today: 'اليوم',
  yesterday: 'أمس',
  hint: 'من البداية المختارة، أي صلاة ينتهي يومها دون تسجيل تدخل القضاء تلقائيًا. تغيير البداية لا يمسح تسجيلاتك، وتسجيل صلاة قديمة لا يغيّر البداية.',
  save: 'حفظ البداية',
  cancel: 'إلغاء',
} as const;

export interface TrackingStartDialogProps {
  current: string;
  today: string;
  save(key: string): void;
  close(): void;
}

/** The options in order (current start, today, yesterday), repeats dropped, with their labels. */
export function trackingStartOptions(current: string, today: string): Array<[key: string, label: string]> {
  const yesterday = addDaysToDateKey(today, -1);
  const keys = [...new Set([current, today, yesterday])];
  return keys.map((key) => {
    const name =
      key === current ? trackingTexts.current : key === today ? trackingTexts.today : trackingTexts.yesterday;
    return [key, `${name} · ${formatLongDate(key)}`];
  });
}

export function TrackingStartDialog({ current, today, save, close }: TrackingStartDialogProps) {
  const [chosen, setChosen] = useState(current);
  return (
    <ModalDialog
      backdropClass="prayer-entry-backdrop"
      className="prayer-entry-dialog tracking-start-dialog"
      labelledBy="tracking-start-title"
      focusable="select, button"
      onClose={close}
    >
      <h2 id="tracking-start-title">{trackingTexts.title}</h2>
      <p>{trackingTexts.text}</p>
      <label>
        {trackingTexts.label}
        <select
          aria-label={trackingTexts.selectName}
          value={chosen}
          onChange={(event) => setChosen(event.target.value)}
        >
          {trackingStartOptions(current, today).map(([key, label]) => (
            <option key={key} value={key}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <small>{trackingTexts.hint}</small>
      <div className="prayer-entry-actions">
        <button
          type="button"
          className="prayer-entry-primary"
          disabled={!isAllowedTrackingStart(chosen, current, today)}
          onClick={() => save(chosen)}
        >
          {trackingTexts.save}
        </button>
        <button type="button" onClick={close}>
          {trackingTexts.cancel}
        </button>
      </div>
    </ModalDialog>
  );
}
