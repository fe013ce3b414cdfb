// The host's word that the wall clock was set or the machine resumed (it sees both at once): page timers
// follow a clock that stops in a suspend and does not follow a setting, so the page clocks read the
// present again when it comes.
import { isDesktopApp } from './bridge';
import { WALL_CLOCK_CHANGED_EVENT } from './events';
import { listenEvent } from './loaders';

/** Runs `run` at every setting of the wall clock the host reports until the returned stop; nothing outside the app. */
export function onWallClockChanged(run: () => void): () => void {
  if (!isDesktopApp()) return () => {};
  let stopped = false;
  let remove: (() => void) | null = null;
  listenEvent(WALL_CLOCK_CHANGED_EVENT, () => {
    if (!stopped) run();
  }).then(
    (off) => {
      if (stopped) off();
      else remove = off;
    },
    // (refused: the page clocks still wake on their cap)
    () => {},
  );
  return () => {
    stopped = true;
    remove?.();
    remove = null;
  };
}
