// The prayer screen: a full-window card that names the prayer, counts down to the end of its journey,
// offers the record button after its delay (or first asks whether the prayer was already performed), and
// offers a temporary unlock behind the configured challenge. The host decides; this view asks.
import { Check, Clock, X } from 'lucide-react';
import { useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import {
  dressFinalBackgroundCard,
  pickFinalBackground,
  readFinalBackgroundLibrary,
  type FinalBackgroundSetting,
} from '../../backgrounds/finalBackground';
import { arabicPrayerNames } from '../../prayer/config/texts';
import type { DayPlan } from '../../prayer/plans';
import { wallClockAsUtcMs } from '../../prayer/tz';
import { finalBackgroundChoices, isDrawnPicture } from '../../backgrounds/library';
import { startDrift, TURN_EVENT, type DriftOptions } from './drift';
import { gradientArtUrl, gradientBase } from './gradientArt';
import { DrawnCaret } from './caret';
import { FinalHelpTip } from './FinalHelpTip';
import { showPictureArt } from './pictureArt';
import {
  challengePassed,
  isRecordAvailable,
  makeChallengeDigits,
  recordWaitMs,
  type StrictFinalSession,
} from './session';
import { formatMinutesSeconds } from '../figures';
import { PRAYER_SCREEN_TEMPLATE } from './template';
import { CHALLENGE_WORD, overlayTexts as t, unlockDurationText } from './texts';

export interface PrayerScreenOverlayProps {
  pauseUnavailable?: boolean;
  onNotYet(): void;
  background?: string;
  backgroundMotion?: boolean;
  plan: DayPlan;
  timeZone: string;
  session: StrictFinalSession;
  now: number;
  method: string;
  minutes: number;
  remaining: number;
  preview: boolean;
  recording: boolean;
  onRecord(): void;
  onPause(): void;
  onPreviewEnd(): void;
  onAdvance(ms: number): void;
}

/** The route end as the screen writes it: numeric hour and two-digit minutes, ar-EG, in the zone. */
export function routeEndTime(instant: number, timeZone: string): string {
  // The zone's rules come from our own table; the engine formats the wall clock as UTC.
  return new Intl.DateTimeFormat('ar-EG', { hour: 'numeric', minute: '2-digit', timeZone: 'UTC' }).format(
    wallClockAsUtcMs(instant, timeZone),
  );
}

/** Adapts a copy of the template in `root` once; returns the card and its actions container. */
function adaptTemplate(
  root: HTMLElement,
  props: Pick<
    PrayerScreenOverlayProps,
    'plan' | 'timeZone' | 'background' | 'backgroundMotion' | 'session' | 'preview'
  >,
) {
  root.innerHTML = PRAYER_SCREEN_TEMPLATE;
  const dialog = root.querySelector<HTMLElement>('#strictFinalModal')!;
  const card = root.querySelector<HTMLElement>('#strictFinalCard')!;
  card.querySelector('[data-onclick="closePrepModal()"]')?.remove();
  card.querySelector('[data-onclick*="handleModalAction"]')?.parentElement?.remove();
  const actions = document.createElement('div');
  actions.className = 'strict-final-actions';
  card.append(actions);
  const clip = document.createElement('div');
  clip.className = 'final-background-clip';
  clip.setAttribute('aria-hidden', 'true');
  card.prepend(clip);

  card.tabIndex = -1;
  const title = card.querySelector('h2')!;
  title.id = 'strict-final-title';
  dialog.setAttribute('aria-labelledby', 'strict-final-title');
  dialog.classList.add('notification-fullscreen');
  dialog.classList.remove('backdrop-blur-sm');

  title.textContent = t.title(arabicPrayerNames[props.plan.prayer]);
  const subtitle = title.nextElementSibling;
  if (subtitle) subtitle.textContent = t.subtitle;
  const badge = card.querySelector('.inline-flex.rounded-full span:last-child');
  if (badge) badge.textContent = t.badge;
  const details = card.querySelector('.mb-6');
  if (details) {
    details.className = 'strict-final-route-meta';
    details.textContent = `${props.plan.mosque.name}${t.routeEnd}${routeEndTime(props.plan.availableAgainAt, props.timeZone)}`;
  }

  // One background per appearance of the screen (the plan and the moment its session shows it), from the
  // background library; a preview keeps its own sequence.
  const setting = readFinalBackgroundLibrary({
    strictFinalBackground: props.background ?? 'inherit',
    strictFinalBackgroundMotion: props.backgroundMotion !== false,
  });
  const appearance = `${props.session.key}:${props.session.shownAt}`;
  const entry = pickFinalBackground(setting, appearance, props.preview);
  dressFinalBackgroundCard(card, entry, setting);
  let art: HTMLElement | null = null;
  let upload: string | null = null;
  let drawnImage = '';
  if (entry.image) {
    // The picture as an element of its own, which the engine composites as it is, and its tint above it:
    // an opaque canvas that shows it decoded for the window (pictureArt.ts). A built-in picture is an
    // image up to its own size, and until its canvas is drawn; an upload is not kept by the card as its
    // stored text.
    const drawn = isDrawnPicture(entry);
    let picture: HTMLElement;
    if (drawn) {
      const image = document.createElement('img');
      image.alt = '';
      image.decoding = 'sync';
      image.src = entry.image;
      picture = image;
      drawnImage = entry.image;
    } else {
      picture = document.createElement('canvas');
      upload = entry.image;
      card.style.removeProperty('--notification-art');
    }
    picture.className = 'final-background-art';
    // The drawn pictures are soft all over: sampled without smoothing they look the same, at a fraction
    // of the cost of every composited frame. An uploaded photograph keeps its smoothing.
    picture.classList.toggle('final-background-soft', drawn);
    const tint = document.createElement('div');
    tint.className = 'final-background-tint';
    clip.append(picture, tint);
    art = picture;
  }
  return { root, card, actions, art, upload, drawnImage, setting };
}

/**
 * An uploaded photograph's drift, the picture decoded for the window; when the stored picture cannot be
 * decoded, the screen shows the default look instead. Returns the stop, which frees the decoded picture.
 */
function startUploadDrift(
  card: HTMLElement,
  canvas: HTMLCanvasElement,
  image: string,
  setting: FinalBackgroundSetting,
  drift: DriftOptions,
): () => void {
  let stopDrift = startDrift(card, canvas, 'art', drift);
  const stopArt = showPictureArt(canvas, image, {
    onFailure: () => {
      stopDrift();
      stopArt();
      card.querySelector('.final-background-clip')?.replaceChildren();
      dressFinalBackgroundCard(card, finalBackgroundChoices(null)[0], setting);
      stopDrift = startGradientDrift(card, drift);
    },
  });
  return () => {
    stopArt();
    stopDrift();
  };
}

/**
 * A built-in picture's drift: the image, and on a window of more device pixels than the picture has,
 * the canvas in its place once drawn.
 */
function startDrawnPictureDrift(
  card: HTMLElement,
  image: HTMLImageElement,
  picture: string,
  drift: DriftOptions,
): () => void {
  let stopDrift = startDrift(card, image, 'art', drift);
  const canvas = document.createElement('canvas');
  const stopArt = showPictureArt(canvas, picture, {
    // Up to its own 1920 by 1080 the image is rastered once and keeps less than the canvas.
    aboveDevicePixels: 1920 * 1080,
    onShown: () => {
      if (!image.isConnected) return;
      stopDrift();
      canvas.className = image.className;
      image.replaceWith(canvas);
      image.removeAttribute('src');
      stopDrift = startDrift(card, canvas, 'art', drift);
    },
    // The image stays.
    onFailure: () => {},
  });
  return () => {
    stopArt();
    stopDrift();
  };
}

/**
 * The drift of a light look: the card's own background moves until the look's picture is drawn, then
 * that picture's layer (drawn once, moved by the compositor) takes over. Returns the stop.
 */
function startGradientDrift(card: HTMLElement, drift: DriftOptions): () => void {
  let stop = startDrift(card, card, 'gradient', drift);
  let layer: HTMLImageElement | null = null;
  let url: string | null = null;
  let ended = false;
  let drawnFor = '';
  let redraw = 0;
  const look = card.dataset.background ?? '';
  // Drawn for the window's size, and again once a change of the window's size has settled (the window
  // goes full screen after the screen shows): stretched, a gradient's angle would no longer be the card's.
  const draw = async () => {
    const box = { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1 };
    const size = `${box.width}x${box.height}@${box.ratio}`;
    if (size === drawnFor) return;
    drawnFor = size;
    const made = await gradientArtUrl(look, box);
    if (!made) return;
    if (ended) {
      URL.revokeObjectURL(made);
      return;
    }
    const next = layer ?? document.createElement('img');
    next.className = 'final-background-gradient';
    next.alt = '';
    next.src = made;
    await next.decode();
    if (ended) {
      URL.revokeObjectURL(made);
      return;
    }
    if (url) URL.revokeObjectURL(url);
    url = made;
    if (layer) return;
    const clip = card.querySelector('.final-background-clip');
    if (!clip || !card.isConnected) return;
    layer = next;
    stop();
    clip.prepend(layer);
    // Under the layer the card needs no gradient of its own: a plain colour keeps no tiles.
    card.style.background = gradientBase(look);
    stop = startDrift(card, layer, 'gradient-layer', drift);
  };
  const onResize = () => {
    window.clearTimeout(redraw);
    redraw = window.setTimeout(() => void draw().catch(() => {}), 300);
  };
  if (card.classList.contains('notification-background-motion')) {
    void draw().catch(() => {});
    window.addEventListener('resize', onResize);
  }
  return () => {
    ended = true;
    window.clearTimeout(redraw);
    window.removeEventListener('resize', onResize);
    stop();
    if (url) URL.revokeObjectURL(url);
  };
}

export function PrayerScreenOverlay(props: PrayerScreenOverlayProps) {
  const { session, now, method, minutes, remaining, preview, recording, pauseUnavailable = false } = props;
  const root = useRef<HTMLDivElement>(null);
  const [parts, setParts] = useState<{ root: HTMLElement; card: HTMLElement; actions: HTMLElement } | null>(null);
  const [challengeOpen, setChallengeOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const [digits, setDigits] = useState('');
  const input = useRef<HTMLInputElement>(null);

  // The host makes the overlay anew for each appearance, so the template is adapted once, from the
  // first props, before the first paint.
  const [appearance] = useState(() => ({
    plan: props.plan,
    timeZone: props.timeZone,
    background: props.background,
    backgroundMotion: props.backgroundMotion,
    session: props.session,
    preview: props.preview,
  }));
  // The record dialog covers the screen: under it the background's drift holds still.
  const covered = useRef(recording);
  const [turns] = useState(() => new EventTarget());
  useLayoutEffect(() => {
    covered.current = recording;
  }, [recording]);
  useLayoutEffect(() => {
    if (!root.current) return;
    const made = adaptTemplate(root.current, appearance);
    made.card.focus();
    setParts(made);
    const drift: DriftOptions = { held: () => covered.current, turns };
    if (made.art && made.upload !== null)
      return startUploadDrift(made.card, made.art as HTMLCanvasElement, made.upload, made.setting, drift);
    if (made.art) return startDrawnPictureDrift(made.card, made.art as HTMLImageElement, made.drawnImage, drift);
    return startGradientDrift(made.card, drift);
  }, [appearance, turns]);

  // The keyboard stays in the card whichever way the challenge opened or closed: a click on the open
  // button takes that button away with the click, and the focus with it.
  const challengeShown = useRef(false);
  useLayoutEffect(() => {
    const card = parts?.card;
    if (!card) return;
    const was = challengeShown.current;
    challengeShown.current = challengeOpen;
    if (challengeOpen) {
      const form = card.querySelector<HTMLElement>('.strict-final-challenge');
      const target = input.current ?? form?.querySelector<HTMLElement>('button:not([disabled])') ?? form;
      target?.focus();
    } else if (was) {
      const opener = card.querySelector<HTMLButtonElement>('.strict-final-open');
      (opener && !opener.disabled ? opener : card).focus();
    }
  }, [challengeOpen, parts]);

  const passed = challengePassed(method, typed, digits);
  const canOpen = remaining > 0 && !pauseUnavailable;
  const submit = () => {
    if (passed && remaining > 0) props.onPause();
  };
  const openChallenge = () => {
    setTyped('');
    setDigits(makeChallengeDigits());
    setChallengeOpen(true);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (recording || !parts) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setChallengeOpen(false);
      return;
    }
    if (event.key !== 'Tab') return;
    const ring = Array.from(parts.card.querySelectorAll<HTMLElement>('button, input')).filter(
      (el) => !(el as HTMLButtonElement | HTMLInputElement).disabled,
    );
    if (ring.length === 0) return;
    const active = document.activeElement;
    const first = ring[0];
    const last = ring[ring.length - 1];
    if (!active || !parts.card.contains(active)) {
      event.preventDefault();
      first.focus();
    } else if (event.shiftKey && (active === first || active === parts.card)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || active === parts.card)) {
      event.preventDefault();
      first.focus();
    }
  };

  // The record dialog stands over the card and hides its counts: while it is open they keep the instant
  // it opened at, so the window paints no frame a second under it; they count the present once it closes.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const openedAt = useMemo(() => now, [recording]);
  const counted = recording ? openedAt : now;
  const recordReady = isRecordAvailable(session, counted);
  const count = formatMinutesSeconds(session.end - counted);
  // The render in which the count turns is where the drift steps, in the count's frame.
  useLayoutEffect(() => {
    turns.dispatchEvent(new Event(TURN_EVENT));
  }, [count, turns]);
  const word = method === 'word';
  const content = (
    <>
      <div className="strict-final-count">
        <div>
          {t.countCaption}
          <FinalHelpTip text={t.countHelp} />
        </div>
        <strong dir="ltr" data-testid="final-route-count">
          {count}
        </strong>
      </div>
      {session.arrivalPending ? (
        <div className="strict-final-arrival">
          <p>{t.arrivalQuestion}</p>
          <button type="button" className="strict-final-primary" onClick={props.onRecord}>
            {t.arrivalYes}
          </button>
          <button type="button" className="strict-final-secondary" onClick={props.onNotYet}>
            {t.arrivalNotYet}
          </button>
        </div>
      ) : (
        <button
          type="button"
          className="strict-final-primary strict-final-record"
          disabled={!recordReady}
          onClick={props.onRecord}
        >
          <span>
            <Check aria-hidden="true" size={18} />
            {t.record}
          </span>
          {!recordReady && (
            <small>
              {t.recordAfter}
              <b dir="ltr" data-testid="final-record-count">
                {formatMinutesSeconds(recordWaitMs(session, counted))}
              </b>
            </small>
          )}
        </button>
      )}
      {challengeOpen ? (
        <form
          className="strict-final-challenge"
          onSubmit={(event) => {
            event.preventDefault();
            submit();
          }}
        >
          <p>{t.challengeSentence(unlockDurationText(minutes))}</p>
          {method !== 'confirm' && (
            <label>
              {word ? t.wordLabel : t.digitsLabel}
              <span className="strict-final-code" dir={word ? 'rtl' : 'ltr'}>
                {word ? CHALLENGE_WORD : digits}
              </span>
              <input
                ref={input}
                className="strict-final-entry"
                value={typed}
                onChange={(event) => setTyped(event.target.value)}
                aria-label={word ? t.wordInput : t.digitsInput}
                dir={word ? 'rtl' : 'ltr'}
                inputMode={word ? 'text' : 'numeric'}
                maxLength={word ? 12 : 5}
                autoComplete="off"
                spellCheck={false}
              />
              <DrawnCaret input={input} now={now} text={typed} />
            </label>
          )}
          <div>
            <button type="submit" className="strict-final-primary" disabled={!(passed && canOpen)}>
              {t.openNow}
            </button>
            <button type="button" className="strict-final-secondary" onClick={() => setChallengeOpen(false)}>
              {t.back}
            </button>
          </div>
        </form>
      ) : (
        <div className="strict-final-open-row">
          <button
            type="button"
            className="strict-final-secondary strict-final-open"
            disabled={!canOpen}
            onClick={openChallenge}
          >
            <Clock aria-hidden="true" size={16} />
            {t.open(unlockDurationText(minutes))}
          </button>
          <span className="strict-final-remaining">
            {pauseUnavailable ? t.unavailable : remaining > 0 ? t.remaining(remaining) : t.spent}
            <FinalHelpTip text={t.openHelp} />
          </span>
        </div>
      )}
    </>
  );

  return (
    <div
      ref={root}
      className="stitch strict-final-root"
      dir="rtl"
      aria-hidden={recording ? 'true' : 'false'}
      inert={recording}
      onKeyDown={onKeyDown}
    >
      {parts && createPortal(content, parts.actions)}
      {parts &&
        preview &&
        createPortal(
          <div className="strict-final-preview" role="group" aria-label={t.previewTools}>
            <span>{t.previewWord}</span>
            <button type="button" title={t.advanceTitle} onClick={() => props.onAdvance(300_000)}>
              {t.advance}
            </button>
            <button
              type="button"
              title={t.routeEndTitle}
              onClick={() => props.onAdvance(Math.max(0, session.end - now))}
            >
              {t.routeEndTool}
            </button>
            <button type="button" title={t.endPreviewTitle} aria-label={t.endPreviewLabel} onClick={props.onPreviewEnd}>
              <X aria-hidden="true" size={16} />
            </button>
          </div>,
          parts.root,
        )}
    </div>
  );
}
