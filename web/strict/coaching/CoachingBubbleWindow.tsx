// The page of the coaching window: draws the bubble that a widget stored, opens it with its entry
// animation, closes it by playing that animation backwards, and asks the host to hide the window when
// its time is up. The host tells the page on which side of the widget it sits (data-bubble-side).
import { COACHING_PRESENTED_EVENT } from '../../frame/events';
import { useEffect, useRef, useState } from 'react';

import { invokeCommand } from '../../frame/bridge';
import { listenEvent } from '../../frame/loaders';
import { everyAligned } from '../../frame/ticks';
import { useDocumentClass } from '../../frame/useDocumentClass';
import {
  bubbleAnimationMs,
  bubbleEasing,
  bubbleKeyframes,
  readCoachingAppearance,
  readCoachingBubble,
  SET_COACHING_BUBBLE,
  type BubbleSide,
  type CoachingBubbleState,
} from './bubble';
import { bubbleStepTimes, bubbleTravelPx, stepBubble, type SteppedBubble } from './bubbleSteps';

const TICK_MS = 100;

function readSide(): BubbleSide {
  return document.documentElement.dataset.bubbleSide === 'below' ? 'below' : 'above';
}

export default function CoachingBubbleWindow() {
  useDocumentClass('root', 'coaching-surface', false);
  useDocumentClass('body', 'coaching-body');
  const [bubble, setBubble] = useState<CoachingBubbleState | null>(() => readCoachingBubble());
  const [presented, setPresented] = useState(0);
  const [side, setSide] = useState<BubbleSide>(readSide);
  const [now, setNow] = useState(() => Date.now());
  const element = useRef<HTMLDivElement>(null);
  const animation = useRef<SteppedBubble | null>(null);
  const reversedFor = useRef<number | null>(null);
  const endedFor = useRef<number | null>(null);
  // Whether the clock runs: from a bubble's arrival until its end has been handled. Without a running
  // bubble nothing here depends on the clock, and a new one arrives with a storage change or the
  // presented event, which render at once.
  const [running, setRunning] = useState(true);

  useEffect(() => {
    const reload = () => {
      setBubble(readCoachingBubble());
      setNow(Date.now());
    };
    window.addEventListener('storage', reload);
    const watcher = new MutationObserver(() => setSide(readSide()));
    watcher.observe(document.documentElement, { attributes: true, attributeFilter: ['data-bubble-side'] });
    let closed = false;
    let unlisten: (() => void) | null = null;
    listenEvent(COACHING_PRESENTED_EVENT, () => {
      reload();
      setPresented((n) => n + 1);
    })
      .then((remove) => {
        if (closed) remove();
        else unlisten = remove;
      })
      .catch(() => {
        // without the host there is nothing to present
      });
    return () => {
      closed = true;
      unlisten?.();
      window.removeEventListener('storage', reload);
      watcher.disconnect();
    };
  }, []);

  // The clock's instant matters only through whether the exit and the end have come: the page renders on
  // the first tick of each, not on every tick.
  const untilNow = useRef(0);
  useEffect(() => {
    if (!running) return;
    let last = '';
    return everyAligned(TICK_MS, () => {
      const t = Date.now();
      const u = untilNow.current;
      const moment = `${u}:${t >= u - bubbleAnimationMs}:${t >= u}`;
      if (moment === last) return;
      last = moment;
      setNow(t);
    });
  }, [running]);

  const appearance = readCoachingAppearance();
  const until = bubble?.until ?? 0;
  useEffect(() => {
    untilNow.current = until;
  }, [until]);
  const text = bubble?.text ?? '';

  // A new bubble, look, side or presentation starts the entry from its beginning.
  useEffect(() => {
    animation.current?.cancel();
    animation.current = null;
    reversedFor.current = null;
    const el = element.current;
    if (!el || !bubble || Date.now() >= until || typeof el.animate !== 'function') return;
    const box = el.getBoundingClientRect();
    const travel = bubbleTravelPx(appearance.motion, box.width, box.height, window.devicePixelRatio);
    const played = el.animate(bubbleKeyframes(appearance.motion, side, appearance.shape), {
      duration: bubbleAnimationMs,
      easing: bubbleEasing,
      fill: 'both',
    });
    animation.current = stepBubble(played, bubbleStepTimes(travel));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [until, text, appearance.shape, appearance.motion, side, presented]);

  // The exit mirrors the entry and ends at `until`; then the window goes.
  useEffect(() => {
    if (!bubble) return;
    if (now >= until - bubbleAnimationMs && reversedFor.current !== until) {
      reversedFor.current = until;
      animation.current?.reverse();
    }
    if (now >= until && endedFor.current !== until) {
      endedFor.current = until;
      const stored = readCoachingBubble();
      if (stored && stored.until !== until) return; // a newer bubble took its place
      invokeCommand(SET_COACHING_BUBBLE, { variant: stored?.variant ?? bubble.variant, visible: false }).catch(() => {
        // the widget's driver asks again when it ends its bubble
      });
    }
  }, [now, bubble, until]);
  useEffect(() => {
    setRunning(bubble !== null && endedFor.current !== until);
  }, [now, bubble, until]);

  const shown = bubble !== null && now < until;
  return (
    <div
      ref={element}
      dir="rtl"
      className="coaching-bubble"
      data-shape={appearance.shape}
      data-view="CoachingBubbleWindow"
      style={{ visibility: shown ? 'visible' : 'hidden' }}
    >
      <p>{text}</p>
    </div>
  );
}
