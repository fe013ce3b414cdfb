// What happened to an old prayer that has no record: performed (then recorded), not prayed, or later.
import { arabicPrayerNames } from '../../prayer/config/texts';
import type { DayPlan } from '../../prayer/plans';
import { reviewDateText } from './derive';
import { reviewTexts as t } from './texts';
import { ModalDialog } from '../../frame/ui/ModalDialog';

export interface ReviewPrayerDialogProps {
  plan: Pick<DayPlan, 'key' | 'dateKey' | 'prayer'>;
  onPerformed(): void;
  onMissed(): void;
  onLater(): void;
}

export function ReviewPrayerDialog({ plan, onPerformed, onMissed, onLater }: ReviewPrayerDialogProps) {
  return (
    <ModalDialog
      backdropClass="prayer-entry-backdrop"
      className="prayer-entry-dialog"
      labelledBy="prayer-review-title"
      focusable="button"
      onClose={onLater}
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
    </ModalDialog>
  );
}
