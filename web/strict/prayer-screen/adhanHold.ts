// Test builds only: the end-to-end harness starts the program with the real adhans of the prayer screen
// and the countdown widgets' real wind-downs held, so that the default place's prayer falling inside a
// test run never takes over the main window or maps a widget in a test about something else (previews
// are never held). The page asks the host once; a release host has no such command, so its
// pages are never held. A test that wants the real flow releases the hold through the host (which a
// reloaded page asks again) and tells the page at once with the window event below.
import { useEffect, useState } from 'react';
import { hostBridge } from '../../frame/bridge';

/** The test build's host command: JSON true while real adhans and wind-downs are held. */
export const ADHAN_HOLD_COMMAND = '__test_adhan_held';
/** Window event with detail true or false, honoured only where the host answered the command. */
export const ADHAN_HOLD_EVENT = 'salvek-test-adhan-hold';
/**
 * Outside the desktop program (the page set in a plain browser, as the browser tests run it) there is no
 * host to ask: a test sets this global to true before the page's scripts. The program's pages ignore it.
 */
export const PLAIN_BROWSER_HOLD = '__SALVEK_TEST_HOLD_ADHAN__';

const plainBrowserHold = () => (globalThis as Record<string, unknown>)[PLAIN_BROWSER_HOLD] === true;

/**
 * Whether the prayer screen must leave real adhans (and the widgets their real wind-downs) alone: true
 * until the host has answered (a release host answers at once with a refusal, which frees the screen),
 * while a test build's host holds them, and in a plain browser whose test set the global above.
 */
export function useAdhanHold(desktop: boolean): boolean {
  return useAdhanHoldState(desktop).held;
}

/** The hold, and whether it is known: the host has answered, or there is no host to ask. */
export function useAdhanHoldState(desktop: boolean): { held: boolean; answered: boolean } {
  const [held, setHeld] = useState(() => desktop || plainBrowserHold());
  const [answered, setAnswered] = useState(false);
  useEffect(() => {
    const bridge = desktop ? hostBridge() : null;
    if (!bridge) {
      setHeld(!desktop && plainBrowserHold());
      setAnswered(true);
      return;
    }
    let live = true;
    let testBuild = false;
    bridge.invoke(ADHAN_HOLD_COMMAND, '{}').then(
      (reply) => {
        if (!live) return;
        testBuild = reply === 'true' || reply === 'false';
        setHeld(reply === 'true');
        setAnswered(true);
      },
      () => {
        if (!live) return;
        setHeld(false);
        setAnswered(true);
      },
    );
    const onHold = (event: Event) => {
      if (testBuild) setHeld((event as CustomEvent<unknown>).detail === true);
    };
    window.addEventListener(ADHAN_HOLD_EVENT, onHold);
    return () => {
      live = false;
      window.removeEventListener(ADHAN_HOLD_EVENT, onHold);
    };
  }, [desktop]);
  return { held, answered };
}
