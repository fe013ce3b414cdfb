// What happened to an old prayer that has no record: performed (then recorded), not prayed, or later.
import { useRef } from 'react';
import { arabicPrayerNames } from '../../prayer/config/texts';
import type { DayPlan } from '../../prayer/plans';
import { reviewDateText } from './derive';
import { reviewTexts as t } from './texts';
import { useModalFocus } from '../../frame/ui/useModalFocus';

export interface ReviewPrayerDialogProps {
  plan: Pick<DayPlan, 'key' | 'dateKey' | 'prayer'>;
  onPerformed(): void;
  onMissed(): void;
  onLater(): void;
}

export function ReviewPrayerDialog({ plan, onPerformed, onMissed, onLater }: ReviewPrayerDialogProps) {
  const box = useRef<HTMLDivElement>(null);
  const trapTab = useModalFocus(box);
  return (
    <div
      className="prayer-entry-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onLater();
      }}
    >
      <div
        ref={box}
        className="prayer-entry-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="prayer-review-title"
        dir="rtl"
        tabIndex={-1}
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            onLater();
            return;
          }
          trapTab(event, 'button');
        }}
      >
        <h2 id="prayer-review-title">{t.title + arabicPrayerNames[plan.prayer]}</h2>
        <p>{reviewDateText(plan.dateKey)}</p>
        <p>{t.explain}</p>
        <div className="prayer-entry-actions prayer-review-actions">
          <button type="button" className="prayer-entry-primary" onClick={onPerformed}>
            {t.performed}
          </button>
          <button type="button" onClick={onMissed}>
            {t.missed}
          </button>
          <button type="button" onClick={onLater}>
            {t.later}
          </button>
        </div>
      </div>
    </div>
  );
}
