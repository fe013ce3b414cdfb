// The view of the two countdown windows, the classic widget ("strict") and the ring widget ("ring").
// Each page works out from shared storage whether a wind-down (or a preview) runs, counts its work and
// preparation phases, shows and hides its own window, signals the attention moments, drives the
// coaching bubble and remembers its window's size and position.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent,
} from 'react';

import { invokeCommand, isDesktopApp, type Unlisten } from '../../frame/bridge';
import { emitEvent, listenEvent, loadWindowModule } from '../../frame/loaders';
import { pageStorage } from '../../frame/storage';
import { exactWakes, type AlignedWakes } from '../../frame/ticks';
import { pageWakeCap } from '../../frame/clock';
import { onWallClockChanged } from '../../frame/wallClock';
import { useDocumentClass } from '../../frame/useDocumentClass';
import { readStoredConfig } from '../../prayer/config/storage';
import { isFiniteNumber, isJsonObject, own } from '../../prayer/plain';
import { STRICT_ATTENTION_EVENT } from '../audio/attention';
import PersonalAudioButton from '../audio/PersonalAudioButton';
import { confirmGoing } from '../checkpoint/checkpoint';
import FloatingGoButton from '../checkpoint/FloatingGoButton';
import { CoachingBubbleDriver } from '../coaching/driver';
import { useAdhanHold } from '../prayer-screen/adhanHold';
import { PREVIEW_CANCELLED_EVENT, PREVIEW_STARTED_EVENT, removeStrictPreview, type WidgetVariant } from '../preview';
import { restoreWindowMemory, WINDOW_MEMORY_FAILED_TEXT } from '../countdown/memory';
import { startPulse } from '../countdown/pulse';
import { sameView, widgetViewAt, type DrawnSizes, type WidgetView } from './view';
import { SET_REMINDER_WIDGET, startShowHide } from '../countdown/visibility';

export type CountdownVariant = WidgetVariant;

export const STRICT_ATTENTION_TEST_EVENT = 'strict-attention-test';

const DRAG_HINT = 'اسحب لتحريك النافذة، واسحب الركن لتغيير الحجم';
const ATTENTION_FAILED_TEXT = 'تعذر تشغيل جذب الانتباه.';
const CHECKPOINT_FAILED_TEXT = 'تعذر فتح رسالة القيام.';
const DRAG_FAILED_TEXT = 'تعذر السحب.';
const RESIZE_FAILED_TEXT = 'تعذر تغيير الحجم.';

const RING_RADIUS = 19;
const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;
/** One third of the circle less 2 units, so that the three arcs stand apart. */
const ARC_LENGTH = RING_CIRCUMFERENCE / 3 - 2;
const ARC_COLOURS = ['#79d8a2', '#f3d16f', '#ff8d83'];

function WorkRing({
  percent,
  fills,
  glides,
}: {
  percent: number;
  fills: readonly number[];
  glides: readonly boolean[];
}) {
  return (
    <svg
      className="work-ring"
      viewBox="0 0 48 48"
      role="img"
      aria-label={`انتهاء ${percent} بالمئة من مهلة تقفيل الشغل`}
    >
      <circle cx="24" cy="24" r={RING_RADIUS} fill="none" stroke="#444947" strokeWidth="4" />
      {fills.map((fill, i) => (
        <circle
          key={i}
          cx="24"
          cy="24"
          r={RING_RADIUS}
          fill="none"
          stroke={ARC_COLOURS[i]}
          strokeWidth="4"
          strokeLinecap="round"
          strokeDasharray={`${ARC_LENGTH * fill} ${RING_CIRCUMFERENCE}`}
          strokeOpacity={fill === 0 ? 0 : 1}
          transform={`rotate(${-90 + 120 * i} 24 24)`}
          style={glides[i] ? undefined : { transition: 'none' }}
        />
      ))}
    </svg>
  );
}

export default function CountdownWidget({ variant = 'classic' }: { variant?: CountdownVariant }) {
  useDocumentClass('body', 'strict-widget-body');
  const ring = variant === 'ring';
  const [rebuild, setRebuild] = useState(0);
  const [error, setError] = useState('');
  const lastAttentionKey = useRef('');
  const lastTestAt = useRef(0);
  const root = useRef<HTMLElement>(null);
  const heardTestAt = useRef(0);
  const sizes = useRef<DrawnSizes>({ devicePxPerFill: 0, devicePxPerScale: 0 });
  const driver = useRef<CoachingBubbleDriver | null>(null);
  driver.current ??= new CoachingBubbleDriver();
  const plansHeld = useAdhanHold(isDesktopApp());
  const held = useRef(plansHeld);
  const [view, setView] = useState<WidgetView>(() =>
    widgetViewAt(
      {
        variant,
        now: Date.now(),
        heardTestAt: 0,
        sizes: { devicePxPerFill: 0, devicePxPerScale: 0 },
        plansHeld,
      },
      null,
    ),
  );
  const shownView = useRef(view);
  const clock = useRef<AlignedWakes | null>(null);
  const wakeAt = useRef(view.wakeAt);

  // Each attention moment plays the entry animation again. The element stays (so that the audio
  // button's player lives on); only its animation class is put on anew.
  useLayoutEffect(() => {
    const el = root.current;
    if (!el || rebuild === 0) return;
    el.classList.remove('widget-enter');
    void el.offsetWidth;
    el.classList.add('widget-enter');
  }, [rebuild]);

  // The drawn sizes that decide whether a change of an arc or of the clock's scale shows.
  useLayoutEffect(() => {
    const el = root.current;
    if (!el || typeof ResizeObserver !== 'function') return;
    const measure = () => {
      const dpr = window.devicePixelRatio || 1;
      const ringBox = el.querySelector('.work-ring')?.getBoundingClientRect();
      const clockBox = el.querySelector('.strict-clock')?.getBoundingClientRect();
      sizes.current = {
        devicePxPerFill: ringBox ? ((ARC_LENGTH * ringBox.width) / 48) * dpr : 0,
        // scaled about its centre, the clock's farthest edge moves by half its larger side
        devicePxPerScale: clockBox ? (Math.max(clockBox.width, clockBox.height) / 2) * dpr : 0,
      };
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // Every tick (and every storage change or preview start) reads the view afresh and drives the coaching
  // bubble; the page renders only when the view differs from the one on screen.
  const refresh = useCallback(() => {
    const now = Date.now();
    const next = widgetViewAt(
      { variant, now, heardTestAt: heardTestAt.current, sizes: sizes.current, plansHeld: held.current },
      shownView.current,
    );
    // (the bubble's text ends at its own instant, which the driver knows from its last reaction)
    const due = Math.min(next.wakeAt, driver.current?.hideDueAfter(now) ?? Infinity);
    void driver.current?.react(next.source, now, next.source !== null, variant);
    if (due !== wakeAt.current) {
      wakeAt.current = due;
      clock.current?.rearm();
    }
    if (sameView(next, shownView.current)) return;
    shownView.current = next;
    setView(next);
  }, [variant]);

  // The widget looks at its view only when it can change (view.wakeAt): while it counts, as its clock turns
  // (and at its stages and phase ends, to the millisecond), otherwise at the next plan instant, a demo
  // flag's lapse and the like, at most pageWakeCap apart (long while the window is hidden): previews,
  // attention tests and settings arrive through the storage notification and the host's events and are
  // read at once, and so is the present when the window shows or the host reports a setting of the clock
  // (or a resume). The quarter-second clock it had while counting cost a look at storage four times a
  // second, and the checkpoint ticked with it.
  useEffect(() => {
    refresh();
    const wakes = exactWakes(refresh, () => wakeAt.current, pageWakeCap);
    clock.current = wakes;
    const shown = () => {
      refresh();
      wakes.rearm();
    };
    document.addEventListener('visibilitychange', shown);
    const stopHearing = onWallClockChanged(shown);
    return () => {
      stopHearing();
      document.removeEventListener('visibilitychange', shown);
      clock.current = null;
      wakes.stop();
    };
  }, [refresh]);

  useEffect(() => {
    window.addEventListener('storage', refresh);
    return () => window.removeEventListener('storage', refresh);
  }, [refresh]);

  useEffect(() => {
    if (held.current === plansHeld) return;
    held.current = plansHeld;
    refresh();
  }, [plansHeld, refresh]);

  // Size and position memory, then the listeners of the page's own events.
  useEffect(() => {
    let closed = false;
    const removals: Unlisten[] = [];
    const keep = (removal: Unlisten) => {
      if (closed) removal();
      else removals.push(removal);
    };
    void (async () => {
      const win = await loadWindowModule();
      const self = win.ownWindow();
      await restoreWindowMemory(
        variant,
        {
          storage: pageStorage(),
          scaleFactor: () => win.getScaleFactor(self),
          outerSize: () => win.getOuterSize(self),
          setSize: (size) => win.setWindowSize(self, size),
          setPosition: (position) => win.setWindowPosition(self, position),
          monitors: () => win.listMonitors(self),
          onMoved: (handler) => win.onWindowMoved(self, handler),
          onResized: (handler) => win.onWindowResized(self, handler),
          otherListeners: async () => [
            await listenEvent(PREVIEW_STARTED_EVENT, refresh),
            await listenEvent<{ at?: unknown }>(STRICT_ATTENTION_TEST_EVENT, (event) => {
              const at = isJsonObject(event.payload) ? own(event.payload, 'at') : undefined;
              if (isFiniteNumber(at)) {
                heardTestAt.current = at;
                refresh();
              }
            }),
          ],
        },
        keep,
      );
    })().catch(() => {
      if (!closed) setError(WINDOW_MEMORY_FAILED_TEXT);
    });
    return () => {
      closed = true;
      for (const removal of removals.splice(0)) removal();
    };
  }, [variant, refresh]);

  // The urgent look's pulse, stepped from a timer (pulse.ts) for as long as the look lasts.
  const urgentLook = view.urgentLook;
  useLayoutEffect(() => {
    const clock = root.current?.querySelector<HTMLElement>('.strict-clock');
    if (!urgentLook || !clock) return;
    return startPulse(clock, () => sizes.current.devicePxPerScale);
  }, [urgentLook]);

  const countedSource = view.source;
  const counting = countedSource !== null;
  const { attention, testAt } = view;

  // Attention moments: a new phase (or ring stage), or a new attention test while counting.
  useEffect(() => {
    if (!attention) {
      lastAttentionKey.current = '';
      lastTestAt.current = testAt;
      return;
    }
    if (attention === lastAttentionKey.current && testAt === lastTestAt.current) return;
    lastAttentionKey.current = attention;
    lastTestAt.current = testAt;
    setRebuild((r) => r + 1);
    const kind = attention.endsWith(':prepare') ? 'prepare' : 'entry';
    emitEvent(STRICT_ATTENTION_EVENT, { kind, strength: 'clear' }).catch(() => setError(ATTENTION_FAILED_TEXT));
  }, [attention, testAt]);

  // Show or hide the own window whenever what decides it changes.
  const { previewStart, previewAdhan, pastPreviewAdhan, activeVariant } = view;
  useEffect(() => {
    const shown = previewStart !== null && previewAdhan !== null ? { start: previewStart, adhan: previewAdhan } : null;
    const run = startShowHide(
      { variant, preview: shown, hasCountdown: counting },
      {
        now: () => Date.now(),
        storage: pageStorage(),
        config: () => readStoredConfig(),
        invoke: (command, args) => invokeCommand(command as typeof SET_REMINDER_WIDGET, args),
        emit: (event) => emitEvent(event),
      },
      setError,
    );
    return () => run.cancel();
  }, [variant, counting, previewStart, previewAdhan, pastPreviewAdhan, activeVariant]);

  // The ring asks for its checkpoint when preparation begins, until the countdown is answered.
  const checkpointDue = view.checkpointDue;
  const checkpointStart = ring && counting ? countedSource.start : undefined;
  useEffect(() => {
    if (!ring) return;
    invokeCommand('set_ring_checkpoint', { visible: checkpointDue }).catch(() => setError(CHECKPOINT_FAILED_TEXT));
  }, [ring, checkpointDue, checkpointStart]);

  // After an emergency exit the ring carries the go button for the rest of the preparation.
  const preparation = view.preparation;
  const goButton = view.goButton;
  const confirmGo = async () => {
    await confirmGoing(countedSource, preparation, {
      now: () => Date.now(),
      storage: pageStorage(),
      invoke: (command, args) => invokeCommand(command as 'set_ring_checkpoint', args),
    });
    refresh();
  };

  const closePreview = async () => {
    try {
      await emitEvent(PREVIEW_CANCELLED_EVENT);
      removeStrictPreview(pageStorage());
      refresh();
      await invokeCommand(SET_REMINDER_WIDGET, { variant, visible: false });
    } catch {
      // the next show-or-hide run settles the window
    }
  };

  const startDrag = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as Element).closest('button')) return;
    void loadWindowModule()
      .then((win) => win.startWindowDrag(win.ownWindow()))
      .catch(() => setError(DRAG_FAILED_TEXT));
  };

  const startResize = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    void loadWindowModule()
      .then((win) => win.startWindowResize(win.ownWindow()))
      .catch(() => setError(RESIZE_FAILED_TEXT));
  };

  const classes = ['strict-widget', 'widget-enter', 'attention-gentle'];
  if (urgentLook) classes.push('urgent');
  classes.push('motion-override');
  if (ring) classes.push('ring-widget');
  if (goButton) classes.push('has-floating-go');
  if (view.hasAudio) classes.push('has-audio');
  const heading = preparation ? (ring ? 'وقت القيام للصلاة' : 'وقت التجهيز والوصول') : 'عداد الاستعداد';

  return (
    <main
      ref={root}
      dir="rtl"
      className={classes.join(' ')}
      title={error || DRAG_HINT}
      style={{ '--attention-scale': String(view.scale) } as CSSProperties}
      onPointerDown={startDrag}
      data-view="CountdownWidget"
      data-variant={variant}
    >
      {goButton && <FloatingGoButton onConfirm={confirmGo} />}
      {ring && <WorkRing percent={view.percent} fills={view.fills} glides={view.glides} />}
      <div className="strict-digits">
        <h1>{heading}</h1>
        <div className="strict-clock" dir="ltr">
          {view.clock}
        </div>
      </div>
      <PersonalAudioButton active={counting} />
      {previewStart !== null && (
        <button
          type="button"
          className="strict-preview-close"
          aria-label="إنهاء المعاينة"
          title="إنهاء المعاينة"
          onClick={() => void closePreview()}
        >
          ×
        </button>
      )}
      <button
        type="button"
        className="strict-resize"
        aria-label="اسحب لتغيير حجم النافذة"
        title="اسحب لتغيير الحجم"
        onPointerDown={startResize}
      >
        ◢
      </button>
    </main>
  );
}
