// The strip of a running temporary unlock: the time left, the return and hide buttons, and in the pause
// window a corner grip. The main window's prayer screen shows the same strip when the pause window
// cannot be relied on.
import { Check, X } from 'lucide-react';
import type { PointerEvent } from 'react';
import { formatMinutesSeconds } from '../figures';
import { pauseTexts } from './texts';

export interface PauseStripProps {
  remaining: number;
  onReturn(): void;
  onHide(): void;
  onDrag?(): void;
  onResize?(): void;
}

export function PauseStrip({ remaining, onReturn, onHide, onDrag, onResize }: PauseStripProps) {
  const press = (event: PointerEvent<HTMLDivElement>) => {
    if ((event.target as Element).closest('button, .pause-resize')) return;
    onDrag?.();
  };
  return (
    <div className="pause-strip" dir="rtl" onPointerDown={press}>
      <div className="pause-strip-time">
        <span>{pauseTexts.label}</span>
        <strong dir="ltr" aria-label={pauseTexts.remainingLabel}>
          {formatMinutesSeconds(remaining)}
        </strong>
      </div>
      <div className="pause-strip-controls">
        <button type="button" aria-label={pauseTexts.returnLabel} title={pauseTexts.returnLabel} onClick={onReturn}>
          <Check aria-hidden="true" />
        </button>
        <button type="button" aria-label={pauseTexts.hideLabel} title={pauseTexts.hideTitle} onClick={onHide}>
          <X aria-hidden="true" />
        </button>
      </div>
      {onResize && (
        <span
          className="pause-resize"
          role="separator"
          aria-label={pauseTexts.gripLabel}
          title={pauseTexts.gripTitle}
          onPointerDown={(event) => {
            event.stopPropagation();
            event.preventDefault();
            onResize();
          }}
        >
          ◢
        </span>
      )}
    </div>
  );
}
