// Opens the About dialog on request from the tray (a host event), the logo and the footer (page
// events), never over the prayer screen, and closes it when the prayer screen starts blocking.
import { useEffect, useState } from 'react';
import { flushSync } from 'react-dom';
import { isDesktopApp } from '../../frame/bridge';
import { registerListener } from '../../frame/listeners';
import { loadWindowModule } from '../../frame/loaders';
import { FINAL_ACTIVE_CLASS, FINAL_BLOCKING_EVENT } from '../../strict/prayer-screen/StrictFinalController';
import { START_TOUR_EVENT } from '../../settings/page/page';
import { OPEN_ABOUT_EVENT } from '../page-host/appBar';
import AboutDialog from './AboutDialog';

const prayerScreenBlocks = () => document.documentElement.classList.contains(FINAL_ACTIVE_CLASS);

export default function AboutHost() {
  const [open, setOpen] = useState(false);

  useEffect(() => {
    const request = () => {
      if (!prayerScreenBlocks()) setOpen(true);
    };
    const onBlocking = (event: Event) => {
      if ((event as CustomEvent<unknown>).detail === true) setOpen(false);
    };
    window.addEventListener(OPEN_ABOUT_EVENT, request);
    window.addEventListener(FINAL_BLOCKING_EVENT, onBlocking);

    const stopHost = isDesktopApp()
      ? registerListener(async () => {
          const win = await loadWindowModule();
          return win.listenWindowEvent(win.ownWindow(), OPEN_ABOUT_EVENT, request);
        })
      : () => undefined;
    return () => {
      window.removeEventListener(OPEN_ABOUT_EVENT, request);
      window.removeEventListener(FINAL_BLOCKING_EVENT, onBlocking);
      stopHost();
    };
  }, []);

  if (!open) return null;
  return (
    <AboutDialog
      onClose={() => setOpen(false)}
      onTour={() => {
        // Gone (the focus and the page's scrolling given back) before the tour starts.
        flushSync(() => setOpen(false));
        window.dispatchEvent(new Event(START_TOUR_EVENT));
      }}
    />
  );
}
