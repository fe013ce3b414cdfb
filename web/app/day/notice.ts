// The quick notice pinned at the top of the window and the status strip at the top of the day page.
import { isDesktopApp } from '../../frame/bridge';
import { make, setTextIfChanged } from '../../frame/ui/dom';
import type { PageHostProps } from '../page-host/props';
import { statusTexts } from './texts';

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

export function refreshNotices(root: ParentNode, props: PageHostProps): void {
  const status = props.storageError
    ? statusTexts.storageFailed
    : isDesktopApp()
      ? statusTexts.desktop
      : statusTexts.browser;
  setTextIfChanged(root.querySelector('#runtimeStatus > span'), status);
  const toast = root.querySelector('#quickToast');
  toast?.classList.toggle('opacity-0', props.message === '');
  setTextIfChanged(root.querySelector('#quickToastMessage'), props.message);
}
