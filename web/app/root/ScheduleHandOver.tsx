// The main window's side of the reminder-schedule hand-over: a hook that re-runs the hand-over
// whenever one of its inputs changes, and the alert shown after a run's last failed attempt. The inputs
// are what the hand-over sends: a change of the settings (the strict mode and style among them) builds
// new plans, and the stored answers change nothing in the list.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { CSSProperties } from 'react';
import {
  syncRuntimeSchedule,
  type HandOverInputs,
  type HandOverServices,
  type ScheduleAlert,
} from '../../prayer/handOver';

/** Today's and tomorrow's plans (rebuilt only when the settings or the shown date change), the stored
 * prayer records (never a demo's), the widget style and whether a preview runs. */
export type ScheduleSyncInputs = HandOverInputs;

export interface ScheduleSync {
  alert: ScheduleAlert | null;
  /** The alert's button: a fresh run with up to three attempts. */
  retry(): void;
}

export function useRuntimeScheduleSync(
  inputs: ScheduleSyncInputs,
  refreshClock: () => void,
  services?: HandOverServices,
): ScheduleSync {
  const [alert, setAlert] = useState<ScheduleAlert | null>(null);
  const [retryCounter, setRetryCounter] = useState(0);
  // The clock setter may change identity on every render; a new one must not start a run.
  const refresh = useRef(refreshClock);
  useEffect(() => {
    refresh.current = refreshClock;
  }, [refreshClock]);

  const { plans, records, strictStyle, widgetPreview, finalPreview } = inputs;
  useEffect(
    () =>
      syncRuntimeSchedule(
        { plans, records, strictStyle, widgetPreview, finalPreview },
        {
          refreshClock: () => refresh.current(),
          showAlert: (next) => setAlert(next),
          clearAlert: () => setAlert(null),
        },
        services,
      ),
    [plans, records, strictStyle, widgetPreview, finalPreview, retryCounter, services],
  );

  const retry = useCallback(() => setRetryCounter((n) => n + 1), []);
  return { alert, retry };
}

const cardStyle: CSSProperties = {
  position: 'fixed',
  left: 12,
  bottom: 12,
  zIndex: 170,
  maxWidth: 'min(440px, calc(100vw - 24px))',
  boxSizing: 'border-box',
  padding: 12,
  borderRadius: 12,
  background: '#fff6e2',
  border: '1px solid #d8bc87',
  color: '#5c4219',
  fontFamily: 'Alexandria, sans-serif',
  fontSize: 12,
};

const detailStyle: CSSProperties = {
  fontSize: 11,
  whiteSpace: 'pre-wrap',
  overflowWrap: 'anywhere',
  maxHeight: 160,
  overflow: 'auto',
  margin: 0,
};

const buttonStyle: CSSProperties = {
  marginTop: 8,
  padding: '7px 12px',
  borderRadius: 8,
  background: '#fffaf0',
  border: '1px solid #b9a984',
  color: 'inherit',
  font: 'inherit',
  cursor: 'pointer',
};

export function RuntimeScheduleAlert({ alert, onRetry }: { alert: ScheduleAlert; onRetry: () => void }) {
  return (
    <div className="native-runtime-error" dir="rtl" role="alert" style={cardStyle}>
      <div>{`تعذّر ربط جدولة التنبيهات: ${alert.stage}.`}</div>
      <details>
        <summary>تفاصيل الخطأ</summary>
        <pre dir="ltr" style={detailStyle}>
          {alert.detail}
        </pre>
      </details>
      <button type="button" style={buttonStyle} onClick={onRetry}>
        إعادة المحاولة
      </button>
    </div>
  );
}
