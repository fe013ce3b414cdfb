// The block with which the onboarding tour offers start at login: the service's state, the enable
// button with its busy state, and the failure in an alert line.
import { useEffect, useState } from 'react';
import { isDesktopApp } from '../../frame/bridge';
import { isStartupEnabledByService } from './startup';
import { startupTexts } from '../../settings/startup/texts';

export interface StartupPromptProps {
  /** The stored configuration's `launchAtLogin`. */
  saved: boolean;
  onEnable(): Promise<void>;
}

function failureText(reason: unknown): string {
  if (typeof reason === 'string' && reason !== '') return reason;
  if (reason instanceof Error && reason.message !== '') return reason.message;
  return startupTexts.promptEnableFailed;
}

export default function StartupPrompt({ saved, onEnable }: StartupPromptProps) {
  const desktop = isDesktopApp();
  const [enabledByService, setEnabledByService] = useState<boolean | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    if (!desktop) return;
    let live = true;
    isStartupEnabledByService().then(
      (enabled) => {
        if (live) setEnabledByService(enabled);
      },
      () => {
        if (live) setError(startupTexts.promptReadFailed);
      },
    );
    return () => {
      live = false;
    };
  }, [desktop, saved]);

  const enable = () => {
    if (busy) return;
    setBusy(true);
    setError('');
    onEnable().then(
      () => {
        setEnabledByService(true);
        setBusy(false);
      },
      (reason: unknown) => {
        setError(failureText(reason));
        setBusy(false);
      },
    );
  };

  let control;
  if (!desktop) control = <small>{startupTexts.promptBrowser}</small>;
  else if (enabledByService === true && saved) control = <p role="status">{startupTexts.promptEnabled}</p>;
  else
    control = (
      <button type="button" onClick={enable} disabled={busy} aria-busy={busy}>
        {busy ? startupTexts.promptBusy : startupTexts.promptButton}
      </button>
    );

  return (
    <div className="tour-startup">
      <p>{startupTexts.promptLead}</p>
      {control}
      {error !== '' ? <p role="alert">{error}</p> : null}
    </div>
  );
}
