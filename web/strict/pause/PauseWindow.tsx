// The pause window: during a temporary unlock it counts down the time left, lets the user return to the
// prayer screen early or hide the countdown, and can be moved and resized. It learns everything from the
// host by polling and remembers its own size and position.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { invokeCommand } from '../../frame/bridge';
import { loadWindowModule } from '../../frame/loaders';
import { registerListener } from '../../frame/listeners';
import { readStoredJsonOrNull, writeStoredJson } from '../../frame/storage';
import { everyAlignedWhileVisible } from '../../frame/clock';
import { useDocumentClass } from '../../frame/useDocumentClass';
import {
  idlePause,
  pauseRemaining,
  pauseScale,
  PAUSE_POSITION_KEY,
  PAUSE_SIZE_KEY,
  readPauseStatus,
  restorablePosition,
  restorableSize,
} from './pause';
import { PauseStrip } from './PauseStrip';
import { pauseTexts } from './texts';

const POLL_MS = 500;

async function restoreGeometry(): Promise<() => void> {
  const win = await loadWindowModule();
  const own = win.ownWindow();
  const size = restorableSize(readStoredJsonOrNull(PAUSE_SIZE_KEY));
  if (size) await win.setWindowSize(own, { width: Math.round(size.width), height: Math.round(size.height) });
  const stored = readStoredJsonOrNull(PAUSE_POSITION_KEY);
  if (stored !== null) {
    const position = restorablePosition(stored, await win.getOuterSize(own), await win.listMonitors(own));
    if (position) await win.setWindowPosition(own, { x: Math.round(position.x), y: Math.round(position.y) });
  }
  const offResized = await win.onWindowResized(own, (s) => writeStoredJson(PAUSE_SIZE_KEY, s));
  const offMoved = await win.onWindowMoved(own, (p) => writeStoredJson(PAUSE_POSITION_KEY, p));
  return () => {
    offResized();
    offMoved();
  };
}

export default function PauseWindow() {
  useDocumentClass('root', 'pause-widget-surface');
  const [status, setStatus] = useState(idlePause);
  const [now, setNow] = useState(() => Date.now());
  const [error, setError] = useState('');
  const [scale, setScale] = useState(1);
  const main = useRef<HTMLElement | null>(null);

  useEffect(() => {
    let mounted = true;
    let inFlight = false;
    const poll = () => {
      setNow(Date.now());
      if (inFlight) return;
      inFlight = true;
      invokeCommand('get_final_pause')
        .then((reply) => {
          if (!mounted || document.visibilityState === 'hidden') return;
          const read = readPauseStatus(reply);
          if (!read) throw new Error('unexpected reply to get_final_pause');
          setStatus(read);
          setError('');
        })
        .catch(() => {
          if (mounted) setError(pauseTexts.readFailed);
        })
        .finally(() => {
          inFlight = false;
        });
    };
    // The host shows the window at an unlock: the page asks only while it is shown, at once when it is
    // shown again. A hidden window forgets the status, so a later showing never starts with an old one.
    const stopPolling = everyAlignedWhileVisible(POLL_MS, poll);
    const forget = () => {
      if (document.visibilityState === 'hidden') setStatus(idlePause);
    };
    document.addEventListener('visibilitychange', forget);
    return () => {
      mounted = false;
      stopPolling();
      document.removeEventListener('visibilitychange', forget);
    };
  }, []);

  useEffect(() => registerListener(restoreGeometry, () => setError(pauseTexts.restoreFailed)), []);

  useLayoutEffect(() => {
    const el = main.current;
    if (!el) return;
    const measure = () => setScale(pauseScale(el.clientWidth, el.clientHeight));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [status.active]);

  // The marker element has no box of its own: the strip fills the window directly.
  if (!status.active) return <div data-view="PauseWindow" style={{ display: 'contents' }} />;

  const act = (command: 'return_final_pause' | 'hide_final_pause') => () => {
    invokeCommand(command).catch(() => setError(pauseTexts.actionFailed));
  };
  const drag = () => {
    loadWindowModule()
      .then((win) => win.startWindowDrag(win.ownWindow()))
      .catch(() => {});
  };
  const resize = () => {
    loadWindowModule()
      .then((win) => win.startWindowResize(win.ownWindow()))
      .catch(() => setError(pauseTexts.resizeFailed));
  };

  return (
    <div data-view="PauseWindow" style={{ display: 'contents' }}>
      <main
        ref={main}
        className="pause-widget"
        title={error || pauseTexts.windowTitle}
        style={{ '--pause-scale': scale } as CSSProperties}
      >
        <PauseStrip
          remaining={pauseRemaining(status, now)}
          onReturn={act('return_final_pause')}
          onHide={act('hide_final_pause')}
          onDrag={drag}
          onResize={resize}
        />
      </main>
    </div>
  );
}
