// The go button's state as the go-hint window shows it. The go button hands every change to the mirror,
// which sends it with `set_go_hint`: one call at a time, at most one every 50 ms, never the same state
// twice in a row. When the go button goes away the mirror sends the hidden state (also after a call that
// was still running then).
import { useEffect, useEffectEvent, useRef } from 'react';

import { invokeCommand, isDesktopApp } from '../../frame/bridge';

export const SET_GO_HINT = 'set_go_hint';
/** The sender's pace: no two sends start closer than this. */
export const GO_HINT_INTERVAL_MS = 50;

export interface GoHintState {
  visible: boolean;
  progress: number;
  message: string;
}

export const hiddenGoHint: Readonly<GoHintState> = Object.freeze({ visible: false, progress: 0, message: '' });

export interface GoHintMirrorDeps {
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>;
  /** True after a send that succeeded, false after one that failed. */
  onWorking: (working: boolean) => void;
  now: () => number;
  later: (run: () => void, ms: number) => () => void;
}

export class GoHintMirror {
  private latest: GoHintState | null = null;
  private lastSent: string | null = null;
  private inFlight = false;
  private lastStart = Number.NEGATIVE_INFINITY;
  private pending: (() => void) | null = null;
  private closed = false;

  constructor(private readonly deps: GoHintMirrorDeps) {}

  update(state: GoHintState): void {
    this.latest = { visible: state.visible, progress: state.progress, message: state.message };
    this.pump();
  }

  /** The go button went away: the hint is hidden, after any send still running. */
  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.pending?.();
    this.pending = null;
    if (!this.inFlight) this.sendHidden();
  }

  private sendHidden(): void {
    this.deps.invoke(SET_GO_HINT, { ...hiddenGoHint }).catch(() => undefined);
  }

  private pump(): void {
    if (this.closed || this.inFlight || this.pending || !this.latest) return;
    const json = JSON.stringify(this.latest);
    if (json === this.lastSent) return;
    const wait = this.lastStart + GO_HINT_INTERVAL_MS - this.deps.now();
    if (wait > 0) {
      this.pending = this.deps.later(() => {
        this.pending = null;
        this.pump();
      }, wait);
      return;
    }
    const state = this.latest;
    this.inFlight = true;
    this.lastStart = this.deps.now();
    // A failed state is remembered too: it is not sent again, and the go button shows its own tip.
    const settle = (working: boolean) => {
      this.lastSent = json;
      this.inFlight = false;
      if (this.closed) {
        this.sendHidden();
        return;
      }
      this.deps.onWorking(working);
      this.pump();
    };
    this.deps.invoke(SET_GO_HINT, { ...state }).then(
      () => settle(true),
      () => settle(false),
    );
  }
}

/** Mirrors `state` to the go-hint window while the calling view is mounted (inside the desktop shell). */
export function useGoHintMirror(state: GoHintState, onWorking: (working: boolean) => void): void {
  const mirror = useRef<GoHintMirror | null>(null);
  const working = useEffectEvent((ok: boolean) => onWorking(ok));
  useEffect(() => {
    if (!isDesktopApp()) return;
    const m = new GoHintMirror({
      invoke: (command, args) => invokeCommand(command as typeof SET_GO_HINT, args),
      onWorking: (ok) => working(ok),
      now: () => performance.now(),
      later: (run, ms) => {
        const timer = setTimeout(run, ms);
        return () => clearTimeout(timer);
      },
    });
    mirror.current = m;
    return () => {
      m.close();
      mirror.current = null;
    };
  }, []);
  const { visible, progress, message } = state;
  useEffect(() => {
    mirror.current?.update({ visible, progress, message });
  }, [visible, progress, message]);
}
