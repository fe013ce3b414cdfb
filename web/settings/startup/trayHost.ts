// Whether this desktop shows the program's tray icon, as the host last said. Without one the program
// offers its own way out (the app bar's quit button and Ctrl+Q), and the texts that would send the user
// to the icon say what holds here instead. A tray host can come up after the program (a panel started
// late), so the host is asked again whenever the main window gets the focus.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';

let known: boolean | null = null;
let asking = false;
const listeners = new Set<() => void>();

/** The host's last answer: false without a tray host, null until it answered (or outside the program). */
export function trayHostKnown(): boolean | null {
  return known;
}

/** Calls `listener` after each change of the answer; returns its removal. */
export function onTrayHostChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Sets the answer from a reply of `startup_status` (the card's own question counts too). */
export function noteTrayHost(reply: unknown): void {
  if (typeof reply !== 'object' || reply === null) return;
  const value = (reply as Record<string, unknown>).trayHost;
  if (typeof value !== 'boolean' || value === known) return;
  known = value;
  for (const listener of [...listeners]) listener();
}

/** Asks the host once more (one question at a time); a failed answer keeps the last one. */
export function askTrayHost(): void {
  if (!isDesktopApp() || asking) return;
  asking = true;
  invokeCommand('startup_status')
    .then(noteTrayHost, () => undefined)
    .finally(() => {
      asking = false;
    });
}

/** Ends the program, as the tray's «خروج» does. */
export function quitProgram(): void {
  void invokeCommand('quit_app').catch(() => undefined);
}
