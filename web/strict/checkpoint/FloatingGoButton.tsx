// The round go button of the ring widget after an emergency exit at the checkpoint: the user can still
// confirm getting up with the same five-second hold. Its tip sits over the widget; inside the desktop
// shell the go-hint window beside the ring shows the same state instead, as long as that works.
import { useId, useState } from 'react';

import { isDesktopApp } from '../../frame/bridge';
import { useGoHintMirror } from './mirror';
import { checkpointTexts, holdHint } from './checkpoint';
import { useHold } from './useHold';

const CIRCUMFERENCE = 81.682; // 2π × 13

export default function FloatingGoButton({ onConfirm }: { onConfirm: () => Promise<void> }) {
  const [busy, setBusy] = useState(false);
  const [tipOpen, setTipOpen] = useState(false);
  const [message, setMessage] = useState('');
  const [nativeFailed, setNativeFailed] = useState(false);
  const tipId = useId();

  const confirm = async () => {
    setBusy(true);
    try {
      await onConfirm();
    } catch {
      setMessage(checkpointTexts.goFailed);
      hold.cancel();
    }
    setBusy(false);
  };

  const hold = useHold({
    enabled: !busy,
    onStart: () => {
      setMessage('');
      setTipOpen(true);
    },
    onComplete: () => void confirm(),
    onInterrupt: () => setTipOpen(false),
  });

  const line = message || holdHint(hold.holding, hold.progress);
  useGoHintMirror({ visible: tipOpen || message !== '', progress: hold.progress, message: line }, (working) =>
    setNativeFailed(!working),
  );

  const tipClasses = ['floating-go-tip'];
  if (isDesktopApp() && !nativeFailed) tipClasses.push('native-go-hint');
  // An empty title on the button and its tip: the widget's drag tooltip (the title of the window's
  // surface) stays away from them, so the hold hint is the one tip shown over the button.
  return (
    <>
      <button
        type="button"
        className="floating-go"
        title=""
        aria-label={checkpointTexts.goLabel}
        aria-describedby={tipId}
        disabled={busy}
        {...hold.handlers}
        onBlur={(event) => {
          hold.handlers.onBlur(event);
          setTipOpen(false);
        }}
        onClick={() => setTipOpen(true)}
        onPointerEnter={() => setTipOpen(true)}
        onPointerLeave={() => {
          if (!hold.holding) setTipOpen(false);
        }}
        onFocus={() => setTipOpen(true)}
      >
        <svg viewBox="0 0 32 32" aria-hidden="true">
          <circle cx="16" cy="16" r="13" fill="none" stroke="#526e60" strokeWidth="2" />
          <circle
            cx="16"
            cy="16"
            r="13"
            fill="none"
            stroke="#a9e2bd"
            strokeWidth="3"
            strokeDasharray={`${CIRCUMFERENCE} ${CIRCUMFERENCE}`}
            strokeDashoffset={CIRCUMFERENCE * (1 - hold.progress)}
            transform="rotate(-90 16 16)"
          />
          <path
            d="m10 16 4 4 8-9"
            fill="none"
            stroke="currentColor"
            strokeWidth="2.5"
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
      </button>
      <div
        id={tipId}
        role="tooltip"
        title=""
        className={tipClasses.join(' ')}
        data-visible={tipOpen || message !== '' ? 'true' : 'false'}
      >
        <span className="floating-go-fill" style={{ transform: `scaleX(${hold.progress})` }} aria-hidden="true" />
        <span className="floating-go-phrase">{checkpointTexts.goLabel}</span>
        <small>{line}</small>
      </div>
    </>
  );
}
