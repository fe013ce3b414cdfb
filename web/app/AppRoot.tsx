// The main window's root: the stored state read once and written back in one sequence, the one-second
// clock, the day plans and what derives from them, the actions handed to the pages, and the reminder
// schedule handed to the host.
//
// Beside the page host it mounts the onboarding tour, the tracking-start editor, the celebrations, the
// prayer-screen host and the record flow's dialogs (they take their state from here).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { cloneJson } from '../prayer/plain';
import {
  confirmStorageKept,
  keptStorageNotice,
  pageStorage,
  STORAGE_KEPT_CHANGED_EVENT,
  storageKept,
  writesKept,
} from '../frame/storage';
import { usePageClock } from '../frame/clock';
import { buildDayPlans, plansForDateKey } from '../prayer/plans';
import { dateKeyInZone } from '../prayer/dates';
import { deriveMissedPrayers, isAllowedTrackingStart, type MissedMap } from '../prayer/missed';
import { formatTimeOfDay } from '../prayer/texts';
import { RuntimeScheduleAlert, useRuntimeScheduleSync } from './root/ScheduleHandOver';
import { CONTENT_CHANGED_EVENT } from '../prayer/content/library';
import { useStrictAttention } from '../strict/audio/attention';
import { playBell } from '../strict/audio/tones';
import type { AppConfig } from '../prayer/config/model';
import type { LocationDraft } from '../prayer/places';
import PageHost from './page-host/PageHost';
import type { PageHostProps, Tab, VerseTuple } from './frame/props';
import { reflectionOfDay } from '../prayer/content/reflection';
import {
  formatCountdown,
  importedNotice,
  rootClockChangesAt,
  rootClockKey,
  shownPlan,
  upcomingPlan,
} from './root/derive';
import { saveSettings, startWidgetPreview, storeLocation } from './root/actions';
import { enableStartup, startupCheckNotice } from './startup/startup';
import OnboardingTour from './tour/OnboardingTour';
import { useQuitWithoutTray } from './root/quit';
import { isDesktopApp } from '../frame/bridge';
import {
  isDistance,
  readRootState,
  writeMuted,
  writePreviewFlag,
  writeRootState,
  WRITE_ORDER,
  type WrittenState,
} from './root/stored';
import type { RouteAssumptions } from './frame/props';
import { keptNoticeText, rootTexts, statusTexts } from './frame/texts';
import { TrackingStartDialog } from './statistics/TrackingStartDialog';
import {
  downloadJson,
  RECORDS_FILE_NAME,
  restoreSettingsFile,
  SETTINGS_FILE_NAME,
  useDownloadReports,
} from './root/files';
import { useRecordFlow } from './dialogs/useRecordFlow';
import {
  PREVIEW_FINAL_EVENT,
  setFocusMode,
  StrictFinalController,
} from '../strict/prayer-screen/StrictFinalController';
import { useWidgetPreviewEvents } from './root/previewEvents';
import { STRICT_PREVIEW_KEY } from '../strict/preview';
import { CelebrationHost } from './celebrations/CelebrationHost';

const TOAST_MS = 5_000;

// Whether the engine gives the prayer of a plan key a time on its date.
function planExists(key: string, config: AppConfig): boolean {
  return plansForDateKey(key.slice(0, 10), config).some((plan) => plan.key === key);
}

export default function AppRoot() {
  const [initial] = useState(() => readRootState(pageStorage(), Date.now()));
  const start = initial.state;
  const [config, setConfig] = useState(start.config);
  const [draft, setDraft] = useState(() => cloneJson(start.config));
  // The answers and the log are kept as read (no view of this window changes them); the records change
  // through the record flow.
  const [responses] = useState(start.responses);
  const [logs] = useState(start.logs);
  const [records, setRecords] = useState(start.records);
  const [missedMarks, setMissedMarks] = useState(start.missedMarks);
  const [trackingStart, setTrackingStart] = useState(start.trackingStart);
  const [routeAssumptions, setRouteAssumptions] = useState<RouteAssumptions>(start.routeAssumptions);
  const [muted, setMuted] = useState(start.muted);

  const [tab, setTab] = useState<Tab>('day');
  const [selectedKey, setSelectedKey] = useState<string | null>(null);
  const [message, setMessage] = useState(() =>
    [keptNoticeText(keptStorageNotice()), initial.notice].filter((text) => text !== '').join(' '),
  );
  const [storageError, setStorageError] = useState(false);
  // Reported by the prayer-screen host.
  const [blocking, setBlocking] = useState(false);
  const trayHost = useQuitWithoutTray(blocking);
  const [finalPreviewActive, setFinalPreviewActive] = useState(false);
  const [widgetPreviewActive, setWidgetPreviewActive] = useState(false);
  const [trackingEditorOpen, setTrackingEditorOpen] = useState(false);

  // The write sequence: after the first render, on every change of the user's data, and once the host
  // says the profile keeps writes again (what was written while it could not is written again). After a
  // whole write, only the fields that changed since are written (by identity: each is replaced, never
  // changed in place); after a failure or a new storage revision, every field again.
  const [storageRevision, setStorageRevision] = useState(0);
  const written = useRef<{ state: WrittenState; revision: number } | null>(null);
  const writeState = (state: WrittenState, also: readonly (keyof WrittenState)[] = []): boolean => {
    const last = written.current;
    const only =
      last && last.revision === storageRevision
        ? new Set(WRITE_ORDER.filter((field) => state[field] !== last.state[field] || also.includes(field)))
        : undefined;
    if (only && only.size === 0) return true;
    const ok = writeRootState(pageStorage(), state, only);
    written.current = ok ? { state, revision: storageRevision } : null;
    // The write's outcome is the storage warning: state that only a write can know.
    setStorageError(!ok);
    return ok;
  };
  useEffect(() => {
    writeState({ config, responses, logs, records, missedMarks, trackingStart, routeAssumptions });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- writeState reads only the refs and the revision
  }, [config, responses, logs, records, missedMarks, trackingStart, routeAssumptions, storageRevision]);
  useEffect(() => {
    const changed = () => {
      if (storageKept()) setStorageRevision((n) => n + 1);
      else setStorageError(true);
    };
    window.addEventListener(STORAGE_KEPT_CHANGED_EVENT, changed);
    return () => window.removeEventListener(STORAGE_KEPT_CHANGED_EVENT, changed);
  }, []);
  // A save writes the next state itself before showing it (its own fields always): what is on screen is
  // what was stored.
  const storeState = (change: Partial<WrittenState>): boolean =>
    writeState(
      { config, responses, logs, records, missedMarks, trackingStart, routeAssumptions, ...change },
      Object.keys(change) as (keyof WrittenState)[],
    );
  useEffect(() => writeMuted(pageStorage(), muted), [muted]);
  // The other windows learn from this flag that a prayer-screen preview runs; one left over from an
  // earlier run goes at the first render.
  useEffect(() => {
    if (!writePreviewFlag(pageStorage(), finalPreviewActive)) {
      setMessage(rootTexts.previewFlagFailed);
    }
  }, [finalPreviewActive]);

  // Start at login, checked once at the start when the stored settings want it; nothing is repaired.
  useEffect(() => {
    if (!isDesktopApp() || !start.config.launchAtLogin) return;
    let live = true;
    void startupCheckNotice().then((notice) => {
      if (live && notice !== '') setMessage(notice);
    });
    return () => {
      live = false;
    };
  }, [start.config.launchAtLogin]);

  useEffect(() => {
    if (message === '') return;
    const timer = window.setTimeout(() => setMessage(''), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [message]);

  // The clock: every second, and at once when the window is focused, shown again or its content changed.
  // While the window is hidden a second renders only when the minute or a plan's boundary changes.
  const { now, refresh: refreshClock, keyBy: keyClockBy } = usePageClock(1000);
  // The reflection is read again when the content or its pick changes (the content manager and the
  // settings card announce both), and at the day's change.
  const [contentRevision, setContentRevision] = useState(0);
  useEffect(() => {
    const contentChanged = () => {
      setContentRevision((n) => n + 1);
      refreshClock();
    };
    window.addEventListener('focus', refreshClock);
    window.addEventListener(CONTENT_CHANGED_EVENT, contentChanged);
    document.addEventListener('visibilitychange', refreshClock);
    return () => {
      window.removeEventListener('focus', refreshClock);
      window.removeEventListener(CONTENT_CHANGED_EVENT, contentChanged);
      document.removeEventListener('visibilitychange', refreshClock);
    };
  }, [refreshClock]);

  const todayKey = dateKeyInZone(now, config.timeZone);
  // Rebuilt only when the settings or the date change, not on every tick.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const plans = useMemo(() => buildDayPlans(now, config), [config, todayKey]);
  const today = useMemo(() => plans.filter((plan) => plan.dateKey === todayKey), [plans, todayKey]);
  const upcoming = upcomingPlan(plans, now);
  const shown = shownPlan(plans, selectedKey, upcoming);
  const missedPrayers = useMemo<MissedMap>(
    () => deriveMissedPrayers(records, missedMarks, trackingStart, todayKey, (key) => planExists(key, config)),
    [records, missedMarks, trackingStart, todayKey, config],
  );
  const { timeZone, reflectionKind, varyBackgrounds } = config;
  const verse = useMemo<VerseTuple>(() => {
    const reflection = reflectionOfDay(now, { timeZone, reflectionKind, varyBackgrounds });
    return [reflection.text, reflection.source, reflection.note, reflection.kind, String(reflection.theme)];
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [todayKey, timeZone, reflectionKind, varyBackgrounds, contentRevision]);

  const schedule = useRuntimeScheduleSync(
    {
      plans,
      records,
      strictStyle: config.strictStyle,
      widgetPreview: widgetPreviewActive,
      finalPreview: finalPreviewActive,
    },
    refreshClock,
  );

  // The attention tone of the widgets' attention moments; its failure is shown as a notice.
  useStrictAttention(setMessage);
  // Where the host saved an exported file.
  useDownloadReports(setMessage);
  const sound = () => {
    playBell().catch(() => setMessage(rootTexts.bellFailed));
  };

  const time = useCallback((instant: number) => formatTimeOfDay(instant, config), [config]);

  const save = () => {
    void saveSettings(draft, pageStorage(), config, (next) => storeState({ config: next })).then((outcome) => {
      if (outcome.ok) {
        // The object storeState wrote: the write effect knows it as written.
        setConfig(outcome.config);
        setDraft(cloneJson(outcome.config));
        setSelectedKey(null);
      }
      setMessage(outcome.message);
    });
  };

  const saveLocation = async (name?: string) => {
    const saved = await storeLocation(pageStorage(), config, draft as LocationDraft, name);
    setConfig(saved.config);
    if (name !== undefined && name.trim() !== '') setDraft((d) => ({ ...d, city: saved.config.city }));
    setSelectedKey(null);
    if (saved.notice) setMessage(saved.notice);
  };

  const startDemo = () => {
    void startWidgetPreview(config, pageStorage()).then((text) => {
      if (text === '') return;
      setWidgetPreviewActive(false);
      setMessage(text);
    });
  };

  // A plan of any date, rebuilt for the date of its key.
  const planOf = (key: string) => plansForDateKey(key.slice(0, 10), config).find((plan) => plan.key === key);

  // The tour's enable: registered, then stored at once; the draft takes the flag, its other fields stay.
  const enableStartAtLogin = () =>
    enableStartup({
      storage: pageStorage(),
      config: () => config,
      stored: (stored) => {
        setConfig(stored);
        setDraft((d) => ({ ...d, launchAtLogin: true }));
      },
    });

  // The root's state written by a save before it is shown, and kept by the host before it is announced.
  const storeKept = async (change: Partial<WrittenState>) =>
    (await confirmStorageKept()) && storeState(change) && (await writesKept());

  // A mark is shown and announced once it is kept; a failed one leaves the marks as they were.
  const markMissed = (key: string) => {
    const plan = planOf(key);
    if (!plan || plan.dateKey >= todayKey || Object.prototype.hasOwnProperty.call(records, key)) return;
    // (the clock's instant may be a minute old on the day page)
    const marks = { ...missedMarks, [key]: { at: Date.now() } };
    void storeKept({ missedMarks: marks }).then((kept) => {
      if (kept) setMissedMarks(() => marks);
      setMessage(kept ? rootTexts.missedSaved : statusTexts.storageFailed);
    });
  };

  const recordFlow = useRecordFlow({
    config,
    now,
    todayKey,
    onActivityPage: tab === 'activity',
    records,
    setRecords,
    missedPrayers,
    missedMarks,
    setMissedMarks,
    responses,
    markMissed,
    setMessage,
    storeRecords: (next, marks) => storeKept(marks ? { records: next, missedMarks: marks } : { records: next }),
  });

  // On the day page only the countdown counts the seconds, and it turns them itself (day/page.ts): there the
  // root renders again only at a new minute or plan instant, as while hidden (each second's render of the
  // whole root cost about 2 ms of script). Elsewhere, and while the record flow or the tracking editor is
  // open (they act on the clock's instant), every second renders.
  const everySecond = tab !== 'day' || recordFlow.open || trackingEditorOpen;
  useEffect(
    () =>
      keyClockBy(
        (instant, hidden) => rootClockKey(instant, plans, hidden),
        !everySecond,
        (instant, hidden) => rootClockChangesAt(instant, plans, hidden),
      ),
    [keyClockBy, plans, everySecond],
  );

  // A widget preview: the root stands aside while it runs and hands its adhan to the prayer-screen preview.
  useWidgetPreviewEvents(
    {
      started: () => {
        writePreviewFlag(pageStorage(), false);
        recordFlow.close();
        setSelectedKey(null);
        setWidgetPreviewActive(true);
        setFocusMode(false);
      },
      cancelled: () => setWidgetPreviewActive(false),
      adhan: () => {
        setWidgetPreviewActive(false);
        window.dispatchEvent(new CustomEvent(PREVIEW_FINAL_EVENT, { detail: config }));
      },
      failed: () => setMessage(rootTexts.previewListenFailed),
    },
    [plans, config.strictFinalExperimental],
  );

  // The prayer-screen preview: while it runs the ring widget's preview is over and its stored span goes.
  const onFinalPreview = useCallback((running: boolean) => {
    setFinalPreviewActive(running);
    if (!running) return;
    setWidgetPreviewActive(false);
    try {
      pageStorage()?.removeItem(STRICT_PREVIEW_KEY);
    } catch {
      // the widgets also stop at the stored preview's end
    }
  }, []);

  const props: PageHostProps = {
    tab,
    config,
    draft,
    setDraft: (value: AppConfig) => setDraft(value),
    now,
    today,
    plans,
    upcoming,
    shown,
    state: responses,
    verse,
    time,
    duration: formatCountdown,
    muted,
    message,
    storageError,
    records,
    missedPrayers,
    logs,
    trackingStart,
    routeAssumptions,
    celebrationManaged: true,
    navigate: setTab,
    select: setSelectedKey,
    sound,
    toggleMute: () => {
      if (muted) sound();
      setMuted(!muted);
    },
    startDemo,
    returned: recordFlow.returned,
    save,
    saveLocation,
    markMissed,
    editTrackingStart: () => setTrackingEditorOpen(true),
    // The editor closes on a new start only once it is kept; one the host cannot keep leaves it open.
    changeTrackingStart: (key: string) => {
      if (!isAllowedTrackingStart(key, trackingStart, todayKey)) {
        setMessage(rootTexts.trackingStartRefused);
        return;
      }
      void storeKept({ trackingStart: key }).then((kept) => {
        if (!kept) {
          setMessage(statusTexts.storageFailed);
          return;
        }
        setTrackingStart(key);
        setTrackingEditorOpen(false);
      });
    },
    changeRouteAssumptions: (value: RouteAssumptions) => {
      if (value.distanceMeters === null || isDistance(value.distanceMeters)) setRouteAssumptions(value);
    },
    exportRecords: () => downloadJson(records, RECORDS_FILE_NAME),
    // The saved settings, never the unsaved draft.
    backup: () => downloadJson(config, SETTINGS_FILE_NAME),
    restore: (file: File) => {
      void restoreSettingsFile(file).then((outcome) => {
        if (outcome.ok) {
          setDraft(outcome.config);
          setTab('settings');
          setMessage(importedNotice(outcome.config, config));
        } else setMessage(outcome.message);
      });
    },
  };

  return (
    <>
      <div data-view="AppRoot" inert={blocking}>
        <PageHost {...props} />
      </div>
      <OnboardingTour
        tab={tab}
        navigate={setTab}
        suspended={blocking || finalPreviewActive || widgetPreviewActive || recordFlow.open || trackingEditorOpen}
        startup={{ saved: config.launchAtLogin, enable: enableStartAtLogin }}
        trayHost={trayHost}
      />
      {tab !== 'day' && message !== '' ? (
        <div role="status" className="toast">
          {message}
        </div>
      ) : null}
      {trackingEditorOpen && !blocking && !recordFlow.open ? (
        <TrackingStartDialog
          current={trackingStart}
          today={todayKey}
          save={props.changeTrackingStart}
          close={() => setTrackingEditorOpen(false)}
        />
      ) : null}
      <CelebrationHost records={records} />
      {schedule.alert ? <RuntimeScheduleAlert alert={schedule.alert} onRetry={schedule.retry} /> : null}
      <StrictFinalController
        config={config}
        plans={plans}
        records={records}
        recording={recordFlow.open}
        suspended={widgetPreviewActive}
        onRecord={recordFlow.record}
        onBlocking={setBlocking}
        onPreview={onFinalPreview}
        onMessage={setMessage}
      />
      {recordFlow.element}
    </>
  );
}
