// The main window's side of a widget preview: the host events the widgets and the settings previews send
// while a ring preview runs, and the hand-over to the prayer-screen preview at the preview's adhan.
import { useEffect, useEffectEvent } from 'react';

import { isDesktopApp } from '../../frame/bridge';
import { registerListener } from '../../frame/listeners';
import { listenEvent } from '../../frame/loaders';
import { PREVIEW_ADHAN_EVENT, PREVIEW_CANCELLED_EVENT, PREVIEW_STARTED_EVENT } from '../../strict/preview';

export interface WidgetPreviewHandlers {
  /** A widget preview began: the root clears what it showed and stands aside. */
  started: () => void;
  /** It was ended before its adhan. */
  cancelled: () => void;
  /** It reached its adhan: the prayer-screen preview follows. */
  adhan: () => void;
  /** Listening failed. */
  failed: () => void;
}

const events = [PREVIEW_STARTED_EVENT, PREVIEW_CANCELLED_EVENT, PREVIEW_ADHAN_EVENT] as const;

/**
 * Listens to the three preview events in the desktop shell, registering them again whenever `renewal`
 * changes; the handlers are always the latest ones given.
 */
export function useWidgetPreviewEvents(handlers: WidgetPreviewHandlers, renewal: readonly unknown[]): void {
  const handle = useEffectEvent((name: string) => {
    if (name === PREVIEW_STARTED_EVENT) handlers.started();
    else if (name === PREVIEW_CANCELLED_EVENT) handlers.cancelled();
    else handlers.adhan();
  });
  const failed = useEffectEvent(() => handlers.failed());
  useEffect(() => {
    if (!isDesktopApp()) return;
    const removals = events.map((name) =>
      registerListener(
        () => listenEvent(name, () => handle(name)),
        () => failed(),
      ),
    );
    return () => removals.forEach((remove) => remove());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, renewal);
}
