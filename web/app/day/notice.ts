// The quick notice pinned at the top of the window and the status strip at the top of the day page.
import { isDesktopApp } from '../../frame/bridge';
import { make, setTextIfChanged } from '../../frame/ui/dom';
import { stepAnimationsOf } from '../../frame/ui/steppedAnimations';
import { CELEBRATION_STEP_MS, celebrationShown } from '../celebrations/celebration';
import type { PageHostProps } from '../frame/props';
import { statusTexts } from '../frame/texts';

/** Puts the status strip first in the page's main part. */
export function adaptStatusStrip(root: ParentNode, getProps: () => PageHostProps): void {
  const main = root.querySelector('main');
  if (!main) return;
  const strip = make('div', 'stitch-utility');
  strip.id = 'runtimeStatus';
  const button = make('button', 'demo-start');
  button.type = 'button';
  button.append(make('span', 'material-symbols-outlined', 'notifications'), make('span', '', statusTexts.demoButton));
  button.addEventListener('click', () => getProps().startDemo());
  strip.append(make('span'), button);
  main.prepend(strip);
}

/** The quick notice's fade in and out is set this often (a multiple of it is the celebration's step). */
export const TOAST_FADE_STEP_MS = 50;

export function refreshNotices(root: ParentNode, props: PageHostProps): void {
  const status = props.storageError
    ? statusTexts.storageFailed
    : isDesktopApp()
      ? statusTexts.desktop
      : statusTexts.browser;
  setTextIfChanged(root.querySelector('#runtimeStatus > span'), status);
  const toast = root.querySelector('#quickToast');
  const hide = props.message === '';
  if (toast && toast.classList.contains('opacity-0') !== hide) {
    toast.classList.toggle('opacity-0', hide);
    // Its fade (0.3 s) in steps on the grid of the celebration's: a save that earns a day's award shows
    // both at once, and while the overlay shows the toast steps with it (three steps of a third), so that
    // the overlay's frames carry all of the toast's.
    stepAnimationsOf(toast, () => (celebrationShown() ? CELEBRATION_STEP_MS : TOAST_FADE_STEP_MS));
  }
  setTextIfChanged(root.querySelector('#quickToastMessage'), props.message);
}
