// The prayer screen's host in the main window. From the adhan until the end of the prayer's journey, while
// the prayer is not recorded, it covers the page with the prayer screen and asks the native host to hold
// the desktop; it keeps each prayer's session, grants temporary unlocks, takes the early return the pause
// window reports, and runs a preview of the whole screen on request.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { registerListener } from '../../frame/listeners';
import { listenEvent } from '../../frame/loaders';
import { errorText, LAST_FINAL_FOCUS_ERROR_KEY, retryHostCall } from '../../frame/retry';
import { pageStorage, readStoredText } from '../../frame/storage';
import { clockKeyStepMs, usePageClock } from '../../frame/clock';
import { RecordPrayerDialog } from '../dialogs/RecordPrayerDialog';
import type { AppConfig } from '../../prayer/config/model';
import { dateKeyInZone } from '../../prayer/dates';
import { buildDayPlans, plansForDateKey, type DayPlan } from '../../prayer/plans';
import { PauseStrip } from '../pause/PauseStrip';
import { useAdhanHoldState } from './adhanHold';
import {
  finalClockChangesAt,
  finalFocusRequest,
  findCandidate,
  previewPlanFrom,
  widgetPreviewRunning,
} from './controller';
import { PrayerScreenOverlay } from './PrayerScreenOverlay';
import {
  answerArrivalNotYet,
  createStrictFinalSession,
  endTemporaryUnlock,
  grantTemporaryUnlock,
  prayerScreenSettings,
  readStrictFinalSessions,
  readStrictFinalUsage,
  remainingUnlocks,
  sessionStatus,
  USAGE_KEY,
  writeStrictFinalSessions,
  type SessionMap,
  type StrictFinalSession,
  type UnlockUsageEntry,
} from './session';
import {
  LEDGER_CREATE_FAILED_TEXT,
  PREVIEW_ENDED_TEXT,
  RETRY_TEXT,
  RETURN_LISTEN_FAILED_TEXT,
  SESSIONS_WRITE_FAILED_TEXT,
  SYNC_FAILED_TEXT,
} from './texts';
import { FINAL_PAUSE_RETURNED_EVENT } from '../../frame/events';

export const FINAL_BLOCKING_EVENT = 'salvek-final-blocking';
export const PREVIEW_FINAL_EVENT = 'salvek-preview-final';
export const FINAL_ACTIVE_CLASS = 'strict-final-active';
const CLOCK_MS = 500;
const DAY_MS = 86_400_000;

export interface StrictFinalControllerProps {
  config: AppConfig;
  plans: readonly DayPlan[];
  records: Readonly<Record<string, unknown>>;
  recording: boolean;
  suspended: boolean;
  onRecord(key: string): void;
  onBlocking(blocking: boolean): void;
  onPreview(running: boolean): void;
  onMessage(text: string): void;
}

interface PrayerScreenPreview {
  plan: DayPlan;
  config: AppConfig;
  session: StrictFinalSession;
  offset: number;
  usage: UnlockUsageEntry[];
}

/** The root's bridge to the focus-mode commands: given false, ends focus mode (failures ignored). */
export function setFocusMode(on: boolean): void {
  if (on || !isDesktopApp()) return;
  invokeCommand('end_focus_mode').catch(() => {});
}

export function StrictFinalController(props: StrictFinalControllerProps) {
  const { config, plans, records, recording, suspended } = props;
  const desktop = isDesktopApp();
  const { now: clock, refresh: refreshClock, show: setClock, keyBy: keyClockBy } = usePageClock(CLOCK_MS);
  useEffect(() => {
    window.addEventListener('focus', refreshClock);
    document.addEventListener('visibilitychange', refreshClock);
    return () => {
      window.removeEventListener('focus', refreshClock);
      document.removeEventListener('visibilitychange', refreshClock);
    };
  }, [refreshClock]);
  const [mountedAt] = useState(() => Date.now());
  const [sessions, setSessions] = useState<SessionMap>(() => readStrictFinalSessions());
  const [usage, setUsage] = useState<UnlockUsageEntry[]>(() => readStrictFinalUsage());
  const [preview, setPreview] = useState<PrayerScreenPreview | null>(null);
  const [previewRecordOpen, setPreviewRecordOpen] = useState(false);
  const [storageError, setStorageError] = useState('');
  const [syncError, setSyncError] = useState('');
  const [hiddenStrip, setHiddenStrip] = useState('');
  const [retryCounter, setRetryCounter] = useState(0);
  const { held: adhanHeld, answered: adhanAnswered } = useAdhanHoldState(desktop);

  const shownConfig = preview?.config ?? config;
  const settings = prayerScreenSettings(shownConfig);
  const zone = shownConfig.timeZone;
  const offset = preview?.offset ?? 0;
  const virtualNow = clock + offset;

  const yesterdayKey = dateKeyInZone(clock - DAY_MS, config.timeZone);
  const yesterday = useMemo(() => plansForDateKey(yesterdayKey, config), [yesterdayKey, config]);
  // The stored widget preview is read only while the root says one runs.
  const seekingAt = (at: number) =>
    prayerScreenSettings(config).enabled && !adhanHeld && !(suspended && widgetPreviewRunning(true, at));
  const candidateAt = (at: number) =>
    preview ? preview.plan : findCandidate(plans, yesterday, at, sessions, records, seekingAt(at));
  const candidate = candidateAt(clock);
  const sessionOf = (plan: DayPlan | null): StrictFinalSession | null =>
    preview
      ? preview.session
      : plan && Object.prototype.hasOwnProperty.call(sessions, plan.key)
        ? sessions[plan.key]
        : null;
  const session = sessionOf(candidate);
  const status = session ? sessionStatus(session, virtualNow) : 'ended';
  const blocking = candidate !== null && status === 'showing';
  const remaining = remainingUnlocks(preview ? preview.usage : usage, virtualNow, zone, settings.limit);

  // What the controller renders: nothing, the in-page pause strip or the prayer screen.
  const stripKey = candidate && session ? `${candidate.key}:${session.pauseUntil}` : '';
  const shows: 'nothing' | 'strip' | 'screen' =
    !candidate || !session || status === 'ended'
      ? 'nothing'
      : status === 'showing'
        ? 'screen'
        : (desktop && !storageError && !syncError) || hiddenStrip === stripKey
          ? 'nothing'
          : 'strip';

  // While the window is hidden, or while nothing of the controller shows, a tick renders only when one
  // of these changes: the minute of the clock and of the virtual clock (yesterday's date and the
  // allowance's date turn with them; a hidden window's quarter hour, clockKeyStepMs), the candidate and
  // the session's status. The screen and the strip count the seconds when they show.
  // The ticks between the instants that can change the key are slept through.
  useEffect(() =>
    keyClockBy(
      (instant, hidden) => {
        const plan = candidateAt(instant);
        const current = sessionOf(plan);
        const state = current ? sessionStatus(current, instant + offset) : 'ended';
        const minute = (at: number) => Math.floor(at / clockKeyStepMs(hidden));
        return `${minute(instant)}|${minute(instant + offset)}|${plan?.key ?? ''}|${state}`;
      },
      shows === 'nothing',
      (instant, hidden) =>
        finalClockChangesAt(
          instant,
          offset,
          preview ? [preview.plan] : [...yesterday, ...plans],
          preview ? [preview.session] : Object.values(sessions),
          undefined,
          clockKeyStepMs(hidden),
        ),
    ),
  );

  // The latest values for handlers registered once.
  const latest = useRef({ props, candidate, session, preview, offset });
  useEffect(() => {
    latest.current = { props, candidate, session, preview, offset };
  });

  const changeSession = useCallback((change: (s: StrictFinalSession) => StrictFinalSession) => {
    const { candidate: plan, session: current, preview: running } = latest.current;
    if (!plan || !current) return;
    const next = change(current);
    if (running) setPreview({ ...running, session: next });
    else setSessions((map) => ({ ...map, [plan.key]: next }));
  }, []);

  const returnFromUnlock = useCallback(
    (at: number = Date.now()) => changeSession((s) => endTemporaryUnlock(s, at + latest.current.offset)),
    [changeSession],
  );

  const endPreview = useCallback(() => {
    setPreview(null);
    setPreviewRecordOpen(false);
    latest.current.props.onMessage(PREVIEW_ENDED_TEXT);
    latest.current.props.onPreview(false);
  }, []);

  // Mount: the empty ledger, the ledger's changes from other windows, the pause window's return, previews.
  useEffect(() => {
    const storage = pageStorage();
    if (readStoredText(storage, USAGE_KEY) === null) {
      try {
        if (!storage) throw new Error('no storage');
        storage.setItem(USAGE_KEY, '[]');
      } catch {
        setStorageError(LEDGER_CREATE_FAILED_TEXT);
      }
    }
    const onStorage = (event: StorageEvent) => {
      if (event.key === USAGE_KEY) setUsage(readStrictFinalUsage());
    };
    window.addEventListener('storage', onStorage);
    const unlisten = isDesktopApp()
      ? registerListener(
          () =>
            listenEvent<{ atMs?: unknown }>(FINAL_PAUSE_RETURNED_EVENT, (event) => {
              const at = event.payload?.atMs;
              returnFromUnlock(typeof at === 'number' && Number.isFinite(at) ? at : Date.now());
            }),
          () => setStorageError(RETURN_LISTEN_FAILED_TEXT),
        )
      : () => {};
    const onPreviewEvent = (event: Event) => {
      const previewConfig = (event as CustomEvent<AppConfig>).detail;
      if (!previewConfig) return;
      const now = Date.now();
      const plan = previewPlanFrom(buildDayPlans(now, previewConfig), now);
      if (!plan) return;
      setPreviewRecordOpen(false);
      setPreview({ plan, config: previewConfig, session: createStrictFinalSession(plan, now), offset: 0, usage: [] });
      setClock(now);
      latest.current.props.onPreview(true);
    };
    window.addEventListener(PREVIEW_FINAL_EVENT, onPreviewEvent);
    return () => {
      window.removeEventListener('storage', onStorage);
      window.removeEventListener(PREVIEW_FINAL_EVENT, onPreviewEvent);
      unlisten();
    };
  }, [returnFromUnlock, setClock]);

  // A candidate without a session gets one; a page opened over a minute after the adhan asks first.
  const missingSession = !preview && candidate !== null && session === null ? candidate : null;
  useEffect(() => {
    if (!missingSession) return;
    setSessions((map) =>
      Object.prototype.hasOwnProperty.call(map, missingSession.key)
        ? map
        : {
            ...map,
            [missingSession.key]: {
              ...createStrictFinalSession(missingSession, Date.now()),
              arrivalPending: mountedAt > missingSession.adhanAt + 60_000,
            },
          },
    );
  }, [missingSession, mountedAt]);

  // Every change of the sessions (and the first render) writes the whole map.
  useEffect(() => {
    if (!writeStrictFinalSessions(sessions, Date.now(), config.timeZone)) setStorageError(SESSIONS_WRITE_FAILED_TEXT);
  }, [sessions, config.timeZone]);

  // The page is told whether the screen blocks.
  useEffect(() => {
    const tell = (value: boolean) => {
      latest.current.props.onBlocking(value);
      window.dispatchEvent(new CustomEvent(FINAL_BLOCKING_EVENT, { detail: value }));
      document.documentElement.classList.toggle(FINAL_ACTIVE_CLASS, value);
    };
    tell(blocking);
    return () => tell(false);
  }, [blocking]);

  // The native host is told the session's end and the unlock's end at every change. The first sync after
  // the page loads, once the page knows whether it may show a real screen (and a due screen has its
  // session), states what the page holds, nothing included: a desktop held for a screen the page no longer shows (a preview before a reload)
  // is let go.
  const lastActive = useRef(false);
  const stated = useRef(false);
  const candidateKey = candidate?.key ?? null;
  const sessionEnd = session?.end ?? 0;
  const sessionPause = session?.pauseUntil ?? 0;
  useEffect(() => {
    if (!desktop) return;
    const { session: current } = latest.current;
    const active = candidateKey !== null && current !== null && status !== 'ended';
    const settling = !adhanAnswered || (candidateKey !== null && current === null);
    if (!active && !lastActive.current && (stated.current || settling)) return;
    stated.current = true;
    lastActive.current = active;
    const request = finalFocusRequest(active, current, status, offset);
    const run = retryHostCall(() => invokeCommand('sync_final_focus', { ...request }), {
      failureKey: LAST_FINAL_FOCUS_ERROR_KEY,
      failureRecord: (error) => {
        console.error('final focus sync', error);
        return { at: Date.now(), detail: errorText(error), payload: request };
      },
    });
    void run.outcome.then((outcome) => {
      // A success renders only when it clears an alert: the load's statement must not cost the day page
      // a render.
      if (outcome.ok) {
        setSyncError((shown) => (shown === '' ? shown : ''));
      } else if (!outcome.cancelled) setSyncError(SYNC_FAILED_TEXT);
    });
    return () => run.cancel();
  }, [desktop, adhanAnswered, candidateKey, sessionEnd, sessionPause, status, offset, retryCounter]);

  // Leaving the page lets the desktop go.
  useEffect(
    () => () => {
      if (lastActive.current && isDesktopApp()) {
        invokeCommand('sync_final_focus', { endMs: 0, pauseUntilMs: 0 }).catch(() => {});
      }
    },
    [],
  );

  // A preview ends by itself at its session's end.
  const previewEnded = preview !== null && status === 'ended';
  useEffect(() => {
    if (previewEnded) endPreview();
  }, [previewEnded, endPreview]);

  if (shows === 'nothing' || !candidate || !session) return null;

  if (shows === 'strip') {
    return (
      <aside className="strict-final-pause">
        <PauseStrip
          remaining={session.pauseUntil - virtualNow}
          onReturn={() => returnFromUnlock()}
          onHide={() => setHiddenStrip(stripKey)}
        />
      </aside>
    );
  }

  const unlock = async () => {
    const outcome = await grantTemporaryUnlock({
      session,
      plan: candidate,
      now: virtualNow,
      settings,
      zone,
      sessions,
      usage: preview ? preview.usage : usage,
      preview: preview !== null,
      blocked: storageError !== '' || syncError !== '',
    });
    if (outcome.kind === 'spent' && !preview) setUsage(outcome.usage);
    else if (outcome.kind === 'failed') setStorageError(outcome.message);
    else if (outcome.kind === 'granted') {
      if (preview) setPreview((p) => p && { ...p, session: outcome.session, usage: outcome.usage });
      else {
        setUsage(outcome.usage);
        setSessions(outcome.sessions);
      }
    }
  };

  const error = storageError || syncError;
  return (
    <>
      <PrayerScreenOverlay
        key={`${candidate.key}:${session.shownAt}`}
        pauseUnavailable={error !== ''}
        onNotYet={() => changeSession((s) => answerArrivalNotYet(s, Date.now() + latest.current.offset))}
        background={shownConfig.strictFinalBackground ?? 'inherit'}
        backgroundMotion={shownConfig.strictFinalBackgroundMotion !== false}
        plan={candidate}
        timeZone={zone}
        session={session}
        now={virtualNow}
        method={settings.method}
        minutes={settings.minutes}
        remaining={remaining}
        preview={preview !== null}
        recording={recording || previewRecordOpen}
        onRecord={() => (preview ? setPreviewRecordOpen(true) : props.onRecord(candidate.key))}
        onPause={() => void unlock()}
        onPreviewEnd={endPreview}
        onAdvance={(ms) => setPreview((p) => p && { ...p, offset: p.offset + ms })}
      />
      {error && (
        <div className="strict-final-error" role="alert">
          <span>{error}</span>
          {!storageError && (
            <button type="button" onClick={() => setRetryCounter((n) => n + 1)}>
              {RETRY_TEXT}
            </button>
          )}
        </div>
      )}
      {preview && previewRecordOpen && (
        <RecordPrayerDialog
          plan={preview.plan}
          initialPlace="mosque"
          now={virtualNow}
          demo
          save={endPreview}
          remove={() => {}}
          close={() => setPreviewRecordOpen(false)}
        />
      )}
    </>
  );
}
