// The main window's record flow: opened for a plan key by the pages or by the prayer screen, it shows the
// review dialog or the record dialog for the key's plan and carries out what they hand back.
import { useState, type ReactElement } from 'react';
import type { AppConfig } from '../../prayer/config/model';
import { arabicPrayerNames } from '../../prayer/config/texts';
import type { MissedMap } from '../../prayer/missed';
import type { ResponsesMap } from '../../prayer/phases';
import { plansForDateKey } from '../../prayer/plans';
import { createPrayerRecord, isRecordPlace, type PrayerRecordMap } from '../../prayer/records';
import { setFocusMode } from '../../strict/prayer-screen/StrictFinalController';
import { RecordPrayerDialog } from '../../strict/dialogs/RecordPrayerDialog';
import { ReviewPrayerDialog } from '../../strict/dialogs/ReviewPrayerDialog';
import { statusTexts } from '../frame/texts';
import { recordFlowTexts } from '../../strict/dialogs/texts';

export interface RecordFlowInputs {
  config: AppConfig;
  now: number;
  todayKey: string;
  /** Whether the statistics page is the open page. */
  onActivityPage: boolean;
  records: PrayerRecordMap;
  setRecords(change: (records: PrayerRecordMap) => PrayerRecordMap): void;
  missedPrayers: MissedMap;
  /** The stored missed marks (the missed prayers are derived from them). */
  missedMarks: MissedMap;
  setMissedMarks(change: (marks: MissedMap) => MissedMap): void;
  responses: ResponsesMap;
  markMissed(key: string): void;
  setMessage(text: string): void;
  /**
   * Writes the records (and the marks, when given) before they are shown; resolves false when the write
   * failed, and then nothing changed.
   */
  storeRecords(records: PrayerRecordMap, marks?: MissedMap): Promise<boolean>;
}

export interface RecordFlow {
  /** A record flow is open. */
  open: boolean;
  /** The pages' request: old unrecorded prayers on the statistics page are reviewed first. */
  returned(key: string): void;
  /** The prayer screen's request: always the record dialog. */
  record(key: string): void;
  close(): void;
  element: ReactElement | null;
}

const has = (map: object, key: string) => Object.prototype.hasOwnProperty.call(map, key);

export function useRecordFlow(inputs: RecordFlowInputs): RecordFlow {
  const { config, now, todayKey, records, missedPrayers } = inputs;
  const [recordingKey, setRecordingKey] = useState<string | null>(null);
  const [reviewMode, setReviewMode] = useState(false);
  // A failed write of the open dialog's answer: the dialog stays open with it, and its button tries again.
  const [writeError, setWriteError] = useState('');
  const [writing, setWriting] = useState(false);
  const close = () => {
    setRecordingKey(null);
    setReviewMode(false);
    setWriteError('');
  };
  // Writes first; the change is shown and announced only once it is stored.
  const store = (records: PrayerRecordMap, marks: MissedMap | undefined, done: () => void) => {
    if (writing) return;
    setWriting(true);
    void inputs
      .storeRecords(records, marks)
      .catch(() => false)
      .then((stored) => {
        setWriting(false);
        if (stored) done();
        else setWriteError(statusTexts.storageFailed);
      });
  };
  const plan =
    recordingKey === null
      ? undefined
      : plansForDateKey(recordingKey.slice(0, 10), config).find((p) => p.key === recordingKey);

  let element: ReactElement | null = null;
  if (plan && reviewMode) {
    element = (
      <ReviewPrayerDialog
        plan={plan}
        onPerformed={() => setReviewMode(false)}
        onMissed={() => {
          inputs.markMissed(plan.key);
          close();
        }}
        onLater={close}
      />
    );
  } else if (plan) {
    const answered = inputs.responses[plan.key]?.place;
    element = (
      <RecordPrayerDialog
        key={plan.key}
        plan={plan}
        entry={has(records, plan.key) ? records[plan.key] : null}
        missed={has(missedPrayers, plan.key)}
        initialPlace={isRecordPlace(answered) ? answered : 'mosque'}
        now={now}
        error={writeError}
        save={(place, timing, details) => {
          if (plan.adhanAt > now) return;
          const record = createPrayerRecord(plan, place, now, has(records, plan.key) ? records[plan.key] : undefined, {
            ...details,
            timing,
          });
          const next = { ...records, [plan.key]: record };
          store(next, undefined, () => {
            inputs.setRecords(() => next);
            setFocusMode(false);
            close();
            inputs.setMessage(recordFlowTexts.saved(arabicPrayerNames[plan.prayer]));
          });
        }}
        remove={() => {
          const next = { ...records };
          delete next[plan.key];
          const marks = { ...inputs.missedMarks };
          delete marks[plan.key];
          store(next, marks, () => {
            inputs.setRecords(() => next);
            inputs.setMissedMarks(() => marks);
            close();
            inputs.setMessage(recordFlowTexts.removed);
          });
        }}
        close={close}
      />
    );
  }

  return {
    open: recordingKey !== null,
    returned: (key) => {
      setReviewMode(
        inputs.onActivityPage && key.slice(0, 10) < todayKey && !has(records, key) && !has(missedPrayers, key),
      );
      setRecordingKey(key);
    },
    record: (key) => {
      setReviewMode(false);
      setRecordingKey(key);
    },
    close,
    element,
  };
}
