// The program's own way out on a desktop without a tray icon: the app bar's quit button (shown by the
// page host from the answer kept here) and Ctrl+Q, both only while the pages show (not under the prayer
// screen). With a tray icon, the tray's «خروج» stays the one way out, as before.
import { useEffect, useSyncExternalStore } from 'react';
import { askTrayHost, onTrayHostChange, quitProgram, trayHostKnown } from '../../settings/startup/trayHost';

/** Whether a key press is Ctrl+Q: the Q key by its place, so that an Arabic layout counts too. */
export function isQuitKey(event: KeyboardEvent): boolean {
  return event.code === 'KeyQ' && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
}

/** Keeps the host's answer on the tray current (asked at start and at each focus of the window) and
 * listens for Ctrl+Q while there is no tray icon and nothing blocks the pages; the answer, for the views. */
export function useQuitWithoutTray(blocking: boolean): boolean | null {
  const trayHost = useSyncExternalStore(onTrayHostChange, trayHostKnown, () => null);
  useEffect(() => {
    askTrayHost();
    window.addEventListener('focus', askTrayHost);
    return () => window.removeEventListener('focus', askTrayHost);
  }, []);
  useEffect(() => {
    if (trayHost !== false || blocking) return;
    const onKey = (event: KeyboardEvent) => {
      if (!isQuitKey(event)) return;
      event.preventDefault();
      quitProgram();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [trayHost, blocking]);
  return trayHost;
}
