// The tracking start's editor: the current start, today or yesterday. The root keeps the rule
// (`isAllowedTrackingStart`) and refuses anything else with its own message.
import { useRef, useState } from 'react';
import { addDaysToDateKey } from '../../prayer/dates';
import { isAllowedTrackingStart } from '../../prayer/missed';
import { useModalFocus } from '../../frame/ui/useModalFocus';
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
  const box = useRef<HTMLDivElement>(null);
  const trapTab = useModalFocus(box);
  const [chosen, setChosen] = useState(current);
  return (
    <div
      className="prayer-entry-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={box}
        className="prayer-entry-dialog tracking-start-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="tracking-start-title"
        dir="rtl"
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            close();
            return;
          }
          trapTab(event, 'select, button');
        }}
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
      </div>
    </div>
  );
}
