// The onboarding tour: an introduction, six steps that each point at a part of the pages (switching the
// root's tab and the settings panel as needed) and a closing card. It starts by itself on the first
// visible start of a profile, and again on "salvek-start-tour"; its outcome is stored once finished.
import { CircleAlert, X } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { isDesktopApp } from '../../frame/bridge';
import { loadWindowModule } from '../../frame/loaders';
import { pageStorage } from '../../frame/storage';
import { START_TOUR_EVENT } from '../../settings/page/page';
import { FINAL_ACTIVE_CLASS } from '../../strict/prayer-screen/StrictFinalController';
import { cycleFocus } from '../../frame/ui/focusCycle';
import { rememberSettingsTab, storedSettingsTab } from '../../settings/frame/tabs';
import type { Tab } from '../frame/props';
import StartupPrompt from '../startup/StartupPrompt';
import {
  CLOSING_STEP,
  highlightRect,
  INTRO_STEP,
  roomForCard,
  tourCardPosition,
  tourSteps,
  unionRect,
  type Rect,
} from './steps';
import { tourTexts as t } from './texts';
import { ONBOARDING_KEY } from '../../frame/keys';

const AUTO_START_MS = 650;
const SEARCH_EVERY_MS = 100;
const SEARCH_TIMES = 26;
const DEFAULT_CARD_HEIGHT = 280;
const NOTICE_MS = 6_000;
const CARD_FOCUSABLE = 'button, summary';

export interface OnboardingTourProps {
  tab: Tab;
  navigate(tab: Tab): void;
  suspended: boolean;
  startup: { saved: boolean; enable(): Promise<void> };
  /** False where the desktop shows no tray icon: the last step then says how the program ends there. */
  trayHost?: boolean | null;
}

const prayerScreenBlocks = () => document.documentElement.classList.contains(FINAL_ACTIVE_CLASS);

function storedOutcome(): boolean {
  try {
    const value = pageStorage()?.getItem(ONBOARDING_KEY);
    return typeof value === 'string' && value !== '';
  } catch {
    return false;
  }
}

function storeOutcome(status: 'skipped' | 'completed'): boolean {
  try {
    const storage = pageStorage();
    if (!storage) return false;
    storage.setItem(ONBOARDING_KEY, JSON.stringify({ status, at: Date.now() }));
    return true;
  } catch {
    return false;
  }
}

const clickSettingsTab = (panel: string | number) =>
  document.querySelector<HTMLElement>(`#settings-tab-${panel}`)?.click();

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

const sameRect = (a: Rect | null, b: Rect | null) =>
  a === b ||
  (a !== null && b !== null && a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height);

// The buttons of every card but the introduction and the skip confirmation.
function StepActions(props: { primary: string; onPrimary(): void; onPrevious(): void; onSkip(): void }) {
  return (
    <div className="tour-actions">
      <button type="button" className="tour-primary" onClick={props.onPrimary}>
        {props.primary}
      </button>
      <button type="button" onClick={props.onPrevious}>
        {t.previous}
      </button>
      <button type="button" className="tour-skip" onClick={props.onSkip}>
        {t.skipButton}
      </button>
    </div>
  );
}

export default function OnboardingTour({ tab, navigate, suspended, startup, trayHost = null }: OnboardingTourProps) {
  const [step, setStep] = useState<number | null>(null);
  const [target, setTarget] = useState<Rect | null>(null);
  const [clearBox, setClearBox] = useState<Rect | null>(null);
  const [size, setSize] = useState(viewport);
  const [cardHeight, setCardHeight] = useState(DEFAULT_CARD_HEIGHT);
  const [notice, setNotice] = useState('');
  const [confirmSkip, setConfirmSkip] = useState(false);
  const origin = useRef<{ tab: Tab; panel: number }>({ tab: 'day', panel: 0 });
  const started = useRef(false);
  const card = useRef<HTMLDivElement>(null);
  const heightNow = useRef(DEFAULT_CARD_HEIGHT);
  // Scrolls the shown step's target so that the card fits beside it, for the card's latest height.
  const makeRoom = useRef<{ step: number; run(): void } | null>(null);
  const latest = useRef({ tab, navigate });
  useEffect(() => {
    latest.current = { tab, navigate };
  });

  const open = step !== null;
  const shown = open && !suspended;

  const start = useCallback(() => {
    if (prayerScreenBlocks()) return;
    origin.current = { tab: latest.current.tab, panel: storedSettingsTab() };
    setSize(viewport());
    setTarget(null);
    setConfirmSkip(false);
    setStep(INTRO_STEP);
  }, []);

  // The automatic start, and the explicit one.
  useEffect(() => {
    let mounted = true;
    const tryStart = () => {
      if (started.current || document.hidden || prayerScreenBlocks()) return;
      if (storedOutcome()) {
        started.current = true;
        return;
      }
      if (!isDesktopApp()) {
        started.current = true;
        start();
        return;
      }
      loadWindowModule()
        .then((win) => win.isWindowVisible(win.ownWindow()))
        .then(
          (visible) => {
            if (!mounted || started.current || !visible) return;
            started.current = true;
            start();
          },
          () => undefined,
        );
    };
    const onStart = () => {
      started.current = true;
      start();
    };
    const timer = window.setTimeout(tryStart, AUTO_START_MS);
    window.addEventListener('focus', tryStart);
    document.addEventListener('visibilitychange', tryStart);
    window.addEventListener(START_TOUR_EVENT, onStart);
    return () => {
      mounted = false;
      window.clearTimeout(timer);
      window.removeEventListener('focus', tryStart);
      document.removeEventListener('visibilitychange', tryStart);
      window.removeEventListener(START_TOUR_EVENT, onStart);
    };
  }, [start]);

  // The notice goes 6 s after it was set.
  useEffect(() => {
    if (notice === '') return;
    const timer = window.setTimeout(() => setNotice(''), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [notice]);

  const finish = useCallback((status: 'skipped' | 'completed') => {
    setConfirmSkip(false);
    if (!storeOutcome(status)) setNotice(t.saveFailed);
    setStep(null);
    setTarget(null);
    const panel = status === 'skipped' ? origin.current.panel : 0;
    const tabAfter = status === 'skipped' ? origin.current.tab : 'settings';
    rememberSettingsTab(panel);
    latest.current.navigate(tabAfter);
    // After the page of that tab is built; a completed tour leaves the page's save button in view (not
    // under the app bar).
    window.setTimeout(() => {
      clickSettingsTab(panel);
      if (status === 'completed') {
        document.querySelector('#btn-save')?.scrollIntoView({ block: 'center', behavior: 'instant' });
      }
    }, 0);
  }, []);

  const skipRequest = useCallback(() => {
    if (step === INTRO_STEP) {
      setStep(null);
      setTarget(null);
    } else setConfirmSkip(true);
  }, [step]);

  // Showing a step: its tab and panel, then its target, measured on every change around it.
  useEffect(() => {
    if (!shown || step === null) return;
    if (step < 0 || step >= tourSteps.length) {
      // The introduction and the closing card point at nothing.
      setTarget(null);
      return;
    }
    const current = tourSteps[step];
    if (tab !== current.tab) {
      if (current.panel !== null) rememberSettingsTab(current.panel);
      setTarget(null);
      navigate(current.tab);
      return;
    }
    if (current.panel !== null) clickSettingsTab(current.panel);

    let stopped = false;
    let searches = 0;
    let searchTimer = 0;
    let frame = 0;
    let observer: ResizeObserver | null = null;
    let element: HTMLElement | null = null;

    // The part of the target the card leaves clear, framed as the target is.
    const clearNow = (W: number, H: number): Rect | null => {
      if (!current.clear) return null;
      const box = unionRect(
        Array.from(document.querySelectorAll(current.clear), (part) => part.getBoundingClientRect()),
      );
      return box && highlightRect(box, W, H);
    };
    const measure = () => {
      if (stopped || !element) return;
      const now = viewport();
      setSize((s) => (s.width === now.width && s.height === now.height ? s : now));
      const rect = highlightRect(element.getBoundingClientRect(), now.width, now.height);
      const part = clearNow(now.width, now.height);
      setTarget((old) => (sameRect(old, rect) ? old : rect));
      setClearBox((old) => (sameRect(old, part) ? old : part));
    };
    const schedule = () => {
      if (stopped) return;
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    const find = () => {
      if (stopped) return;
      const found = document.querySelector<HTMLElement>(current.selector);
      if (!found) {
        setTarget(null);
        if (searches < SEARCH_TIMES) {
          searches += 1;
          searchTimer = window.setTimeout(find, SEARCH_EVERY_MS);
        }
        return;
      }
      if (found.closest('[hidden]')) {
        setTarget(null);
        return;
      }
      element = found;
      found.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
      makeRoom.current = {
        step,
        run: () => {
          if (stopped) return;
          const now = viewport();
          const page = document.scrollingElement ?? document.documentElement;
          const bar = document.querySelector('header')?.getBoundingClientRect().bottom ?? 0;
          const by = roomForCard(
            found.getBoundingClientRect(),
            now.width,
            now.height,
            heightNow.current,
            {
              up: -page.scrollTop,
              down: page.scrollHeight - page.clientHeight - page.scrollTop,
              barBottom: Math.max(0, bar),
            },
            clearNow(now.width, now.height),
          );
          if (by !== 0) window.scrollBy(0, by);
        },
      };
      makeRoom.current.run();
      observer = new ResizeObserver(schedule);
      observer.observe(found);
      window.addEventListener('resize', schedule);
      window.addEventListener('scroll', schedule, true);
      measure();
    };
    find();
    return () => {
      stopped = true;
      makeRoom.current = null;
      window.clearTimeout(searchTimer);
      cancelAnimationFrame(frame);
      observer?.disconnect();
      window.removeEventListener('resize', schedule);
      window.removeEventListener('scroll', schedule, true);
    };
  }, [shown, step, tab, navigate]);

  // The window size for the centred cards.
  useEffect(() => {
    if (!shown) return;
    const onResize = () => setSize(viewport());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [shown]);

  // The card's height, and the focus on the card whenever it opens, changes step or confirmation.
  useLayoutEffect(() => {
    const box = card.current;
    if (!shown || !box) return;
    const take = () => {
      heightNow.current = box.offsetHeight || DEFAULT_CARD_HEIGHT;
      setCardHeight(heightNow.current);
      if (makeRoom.current?.step === step) makeRoom.current.run();
    };
    take();
    box.focus();
    const observer = new ResizeObserver(take);
    observer.observe(box);
    return () => observer.disconnect();
  }, [shown, step, confirmSkip]);

  // While open: the page behind is inert, keys stay in the card, the focus comes back on closing.
  useEffect(() => {
    if (!shown) return;
    const opener = document.activeElement as HTMLElement | null;
    const host = document.querySelector<HTMLElement>('[data-view="AppRoot"]');
    const wasInert = host?.inert ?? false;
    if (host) host.inert = true;
    // Room below the page's end, so that a last card on a page can still scroll up clear of the tour's card.
    document.body.classList.add('tour-room');
    return () => {
      document.body.classList.remove('tour-room');
      if (host) host.inert = wasInert;
      if (opener && opener !== document.body && opener.isConnected) opener.focus();
    };
  }, [shown]);

  useEffect(() => {
    if (!shown) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        if (confirmSkip) setConfirmSkip(false);
        else skipRequest();
      } else if (card.current) cycleFocus(event, card.current, CARD_FOCUSABLE);
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [shown, confirmSkip, skipRequest]);

  const noticeLine =
    notice !== '' && (!open || suspended) ? (
      <p className="tour-notice" role="status">
        {notice}
      </p>
    ) : null;
  if (!shown || step === null) return noticeLine;

  const onStep = step >= 0 && step < tourSteps.length;
  const cut = confirmSkip || !onStep ? null : target;
  const place = tourCardPosition(cut, size.width, size.height, cardHeight, cut && clearBox);
  const prompt = <StartupPrompt saved={startup.saved} onEnable={startup.enable} />;

  let content: ReactNode;
  let cardClass = 'tour-card';
  if (confirmSkip) {
    cardClass += ' tour-skip-confirm';
    content = (
      <>
        <h2 id="tour-title">{t.skip.title}</h2>
        <p id="tour-description">{t.skip.description}</p>
        <div className="tour-skip-checklist">
          {t.skip.items.map((item) => (
            <details key={item.title}>
              <summary>{item.title}</summary>
              <p>{item.text}</p>
            </details>
          ))}
          <details>
            <summary>{t.skip.startupTitle}</summary>
            <p>{t.skip.startupText}</p>
            {prompt}
          </details>
        </div>
        <p className="tour-hint">{t.skip.hint}</p>
        <div className="tour-actions">
          <button type="button" className="tour-primary" onClick={() => setConfirmSkip(false)}>
            {t.skip.back}
          </button>
          <button type="button" className="tour-skip" onClick={() => finish('skipped')}>
            {t.skip.confirm}
          </button>
        </div>
      </>
    );
  } else if (step === INTRO_STEP) {
    cardClass += ' tour-intro';
    content = (
      <>
        <p className="tour-count">{t.intro.count}</p>
        <span className="tour-intro-icon" aria-hidden="true">
          <CircleAlert size={28} />
        </span>
        <h2 id="tour-title">{t.intro.title}</h2>
        <p id="tour-description">{t.intro.description}</p>
        <p>{t.intro.why}</p>
        <p>
          <strong>{t.intro.setupLead}</strong>
          {t.intro.setup}
        </p>
        <p className="tour-wish">{t.intro.wish}</p>
        <div className="tour-actions">
          <button type="button" className="tour-primary" onClick={() => setStep(0)}>
            {t.primary.intro}
          </button>
        </div>
      </>
    );
  } else if (step === CLOSING_STEP) {
    content = (
      <>
        <p className="tour-count">{t.closing.count}</p>
        <h2 id="tour-title">{t.closing.title}</h2>
        <p id="tour-description">{t.closing.description}</p>
        <ul className="tour-features">
          {t.closing.features.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
        <p className="tour-wish">{t.closing.wish}</p>
        <StepActions
          primary={t.primary.closing}
          onPrimary={() => finish('completed')}
          onPrevious={() => setStep(CLOSING_STEP - 1)}
          onSkip={skipRequest}
        />
      </>
    );
  } else {
    const texts = t.steps[step];
    const last = step === tourSteps.length - 1;
    content = (
      <>
        <p className="tour-count">{t.stepCount(step + 1, tourSteps.length)}</p>
        <h2 id="tour-title">{texts.title}</h2>
        <p id="tour-description">{last && trayHost === false ? t.lastStepWithoutTray : texts.text}</p>
        {'hint' in texts ? <p className="tour-hint">{texts.hint}</p> : null}
        {last ? prompt : null}
        {target === null ? <p className="tour-where">{t.where(tourSteps[step].tab === 'settings')}</p> : null}
        <StepActions
          primary={last ? t.primary.last : t.primary.next}
          onPrimary={() => setStep(step + 1)}
          onPrevious={() => setStep(step - 1)}
          onSkip={skipRequest}
        />
      </>
    );
  }

  const closeLabel = confirmSkip ? t.closeLabel.confirm : step === INTRO_STEP ? t.closeLabel.intro : t.closeLabel.step;
  const onCloseButton = confirmSkip ? () => setConfirmSkip(false) : skipRequest;

  return createPortal(
    <div className="salvek-tour" dir="rtl">
      <svg className="tour-shade" width={size.width} height={size.height} aria-hidden="true">
        <defs>
          <mask id="tour-mask">
            <rect width="100%" height="100%" fill="#fff" />
            {cut ? <rect x={cut.left} y={cut.top} width={cut.width} height={cut.height} rx={6} fill="#000" /> : null}
          </mask>
        </defs>
        <rect className="tour-overlay-fill" width="100%" height="100%" mask="url(#tour-mask)" />
        {cut ? (
          <rect
            className="tour-frame"
            x={cut.left}
            y={cut.top}
            width={cut.width}
            height={cut.height}
            rx={6}
            fill="none"
            stroke="#d2a153"
            strokeWidth={2}
          />
        ) : null}
      </svg>
      <div
        ref={card}
        className={cardClass}
        role="dialog"
        aria-modal="true"
        aria-labelledby="tour-title"
        aria-describedby="tour-description"
        tabIndex={-1}
        style={{ left: place.left, top: place.top, width: place.width }}
      >
        <button type="button" className="tour-close" aria-label={closeLabel} title={closeLabel} onClick={onCloseButton}>
          <X size={18} aria-hidden="true" />
        </button>
        {content}
        <small className="tour-footer">{t.footer}</small>
      </div>
    </div>,
    document.body,
  );
}

export { ONBOARDING_KEY };
