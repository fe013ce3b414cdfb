// The ring checkpoint's window: shown centred and focused by the host when the ring widget finds the
// checkpoint due, it asks the user to get up for the prayer. A five-second hold of its button answers
// "going"; the emergency exit, confirmed in a second step, answers "emergency" and costs one of the day's
// temporary unlocks. The window's height follows its content.
import { useEffect, useRef, useState, type RefObject } from 'react';

import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { emitEvent, loadWindowModule } from '../../frame/loaders';
import { pageStorage } from '../../frame/storage';
import { exactWakes, firstAfter } from '../../frame/ticks';
import { pageWakeCap } from '../../frame/clock';
import { onWallClockChanged } from '../../frame/wallClock';
import { useDocumentClass } from '../../frame/useDocumentClass';
import { readStoredConfig } from '../../prayer/config/storage';
import { STRICT_ATTENTION_EVENT } from '../audio/attention';
import { chargeCheckpointUnlock } from '../prayer-screen/session';
import { planSourceAt } from '../countdown/countdown';
import { isNativeDemoActive, nativeDemoUntil, readStrictPreview } from '../preview';
import { acknowledgedKey } from './acknowledgement';
import {
  answerCheckpoint,
  ATTENTION_REPEAT_MS,
  checkpointHeading,
  checkpointParagraph,
  checkpointSourceAt,
  checkpointSourceChangesAt,
  checkpointTexts,
  holdHint,
  isCheckpointDue,
} from './checkpoint';
import { useHold } from './useHold';

const MIN_HEIGHT = 280;
const HEIGHT_MARGIN = 40;
// read in handlers and effects only
const wallClock = () => Date.now();

/** Inside the desktop shell the window takes the content's height (at least 280 logical pixels). */
function useHeightFollowsContent(content: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = content.current;
    if (!el || !isDesktopApp()) return;
    let last: number | null = null;
    let chain: Promise<void> = Promise.resolve();
    let closed = false;
    const measure = () => {
      const wanted = Math.max(MIN_HEIGHT, Math.ceil(el.getBoundingClientRect().height + HEIGHT_MARGIN));
      if (wanted === last) return;
      last = wanted;
      chain = chain.then(async () => {
        if (closed) return;
        try {
          const win = await loadWindowModule();
          const self = win.ownWindow();
          const scale = await win.getScaleFactor(self);
          const inner = await win.getInnerSize(self);
          await win.setWindowSize(self, { width: inner.width, height: Math.round(wanted * scale) });
        } catch {
          if (last === wanted) last = null; // the next measurement asks again
        }
      });
    };
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(el);
    void document.fonts?.ready.then(() => {
      if (!closed) measure();
    });
    return () => {
      closed = true;
      observer?.disconnect();
    };
  }, [content]);
}

/**
 * What the view shows at `t`, read afresh from storage, and the first instant after `t` at which it can
 * change without a storage change: the countdown's stop-work instant and adhan (due begins and ends), a
 * plan instant of the ring's or of the checkpoint's, a demo flag's lapse.
 */
function checkpointStateAt(t: number) {
  const config = readStoredConfig();
  const preview = readStrictPreview();
  const demoActive = isNativeDemoActive(t);
  const source = checkpointSourceAt({ preview, config, demoActive, now: t });
  const wakeAt = firstAfter(t, [
    source?.ready ?? -Infinity,
    source?.adhan ?? -Infinity,
    planSourceAt.changesAt(),
    checkpointSourceChangesAt(),
    nativeDemoUntil(),
  ]);
  return { config, source, due: isCheckpointDue(source, t, acknowledgedKey()), wakeAt };
}

export default function RingCheckpointWindow() {
  useDocumentClass('body', 'ring-checkpoint-body');
  const [now, setNow] = useState(() => Date.now());
  const [answering, setAnswering] = useState(false);
  const [status, setStatus] = useState('');
  const [confirming, setConfirming] = useState(false);
  const lastAttention = useRef(0);
  const inProgress = useRef(false);
  const content = useRef<HTMLDivElement>(null);
  const holdButton = useRef<HTMLButtonElement>(null);

  // Every tick reads what decides the view, and the page renders again only when that changed, so the
  // hidden window costs no rendering. It sleeps until the instant its view can next change (to the
  // millisecond, so that it is due by the time the ring asks for it at stop-work), at most pageWakeCap (long
  // while hidden), and while due until the attention signal is repeated, every 45 s; a storage change, a
  // showing of the window and the host's word of a setting of the clock (or a resume) tick at once, so it
  // finds a preview, a wind-down or an answer as soon as the ring does.
  useEffect(() => {
    let last = '';
    let wakeAt = Infinity;
    let due = false;
    const tick = () => {
      const t = Date.now();
      const state = checkpointStateAt(t);
      const { source } = state;
      due = state.due;
      wakeAt = state.wakeAt;
      const signature = JSON.stringify([source, due]);
      if (signature !== last) {
        // (a new countdown or due starts the attention clock afresh; so does the effect below, once rendered)
        last = signature;
        lastAttention.current = t;
        setNow(t);
      } else if (due && t - lastAttention.current >= ATTENTION_REPEAT_MS) {
        lastAttention.current = t;
        emitEvent(STRICT_ATTENTION_EVENT, { kind: 'entry', strength: 'clear' }).catch(() => undefined);
      }
    };
    tick();
    const nextAt = () => (due ? Math.min(wakeAt, lastAttention.current + ATTENTION_REPEAT_MS) : wakeAt);
    const wakes = exactWakes(tick, nextAt, pageWakeCap);
    const onStorage = () => {
      tick();
      wakes.rearm();
    };
    window.addEventListener('storage', onStorage);
    document.addEventListener('visibilitychange', onStorage);
    const stopHearing = onWallClockChanged(onStorage);
    return () => {
      stopHearing();
      window.removeEventListener('storage', onStorage);
      document.removeEventListener('visibilitychange', onStorage);
      wakes.stop();
    };
  }, []);

  useEffect(() => {
    const refresh = () => setNow(Date.now());
    window.addEventListener('storage', refresh);
    return () => window.removeEventListener('storage', refresh);
  }, []);

  useHeightFollowsContent(content);

  const { config, source, due } = checkpointStateAt(now);

  const answer = async (kind: 'going' | 'emergency') => {
    if (!source || inProgress.current) return;
    inProgress.current = true;
    setAnswering(true);
    hold.cancel();
    setStatus('');
    const outcome = await answerCheckpoint(kind, source, {
      now: wallClock,
      storage: pageStorage(),
      config,
      charge: (start, at, c, preview) => chargeCheckpointUnlock(start, at, c, preview),
      invoke: (command, args) => invokeCommand(command as 'set_ring_checkpoint', args),
    });
    if (outcome.ok) {
      setNow(wallClock());
      setConfirming(false);
    } else {
      setStatus(outcome.message);
    }
    inProgress.current = false;
    setAnswering(false);
  };

  const hold = useHold({ enabled: due && !answering, onComplete: () => void answer('going') });

  // A new countdown or a change of due starts afresh: no hold, no open confirmation, the attention
  // clock from now; the hold button takes the keyboard so that Space and Enter reach it.
  const start = source?.start ?? null;
  const { cancel } = hold;
  useEffect(() => {
    cancel();
    setConfirming(false);
    lastAttention.current = wallClock();
    if (due) holdButton.current?.focus();
  }, [start, due, cancel]);

  const percent = Math.round(hold.progress * 100);
  return (
    <main dir="rtl" className="ring-checkpoint" data-view="RingCheckpointWindow">
      <div className="checkpoint-content" ref={content}>
        <p className="checkpoint-eyebrow">{checkpointTexts.eyebrow}</p>
        <h1>{checkpointHeading(source?.start ?? 0)}</h1>
        <p>{checkpointParagraph(source)}</p>
        {status && <p role="status">{status}</p>}
        <button
          ref={holdButton}
          type="button"
          className="conscious-hold"
          aria-describedby="checkpoint-hold-hint"
          {...hold.handlers}
        >
          <span className="hold-fill" style={{ width: `${hold.progress * 100}%` }} aria-hidden="true" />
          <span className="hold-label">{checkpointTexts.holdLabel}</span>
          <small id="checkpoint-hold-hint">{holdHint(hold.holding, hold.progress)}</small>
        </button>
        <div
          className="hold-progress"
          role="progressbar"
          aria-label={checkpointTexts.progressLabel}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
        />
        {confirming && (
          <button
            type="button"
            className="emergency-confirm"
            disabled={answering}
            onClick={() => void answer('emergency')}
          >
            {checkpointTexts.emergencyConfirm}
          </button>
        )}
        <footer>
          <span>{checkpointTexts.note}</span>
          <button type="button" aria-expanded={confirming} onClick={() => setConfirming((open) => !open)}>
            {checkpointTexts.emergency}
          </button>
        </footer>
      </div>
    </main>
  );
}
