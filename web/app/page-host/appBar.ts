// The app bar shared by the three pages, the day page's footer links and the template's action wiring.
import { isDesktopApp } from '../../frame/bridge';
import { externalLink } from '../../frame/links';
import { loadOpenerModule } from '../../frame/loaders';
import { wallClockAsUtcMs } from '../../prayer/tz';
import { appBarTexts, footerTexts } from '../frame/texts';
import { make, setTextIfChanged } from '../../frame/ui/dom';
import { quitProgram, trayHostKnown } from '../../settings/startup/trayHost';
import type { PageHostProps, Tab } from '../frame/props';
import { NOTIFICATIONS_TAB, rememberSettingsTab } from '../../settings/frame/tabs';

export const OPEN_ABOUT_EVENT = 'salvek-open-about';

const openAbout = () => window.dispatchEvent(new Event(OPEN_ABOUT_EVENT));

/** Wires every `data-onclick` element; the settings page's offset steps change the draft. */
export function wireActions(container: HTMLElement, getProps: () => PageHostProps): void {
  container.querySelectorAll<HTMLElement>('[data-onclick]').forEach((el) => {
    el.addEventListener('click', (event) => {
      event.preventDefault();
      const action = el.getAttribute('data-onclick') ?? '';
      if (!action.includes('adjustOffset')) return;
      const match = /'([^']*)'\s*,\s*([+-]?\d+)/.exec(action);
      if (!match) return;
      const props = getProps();
      const [, prayer, step] = match;
      const offsets = props.draft.offsets as Record<string, number>;
      if (!Object.prototype.hasOwnProperty.call(offsets, prayer)) return;
      const next = Math.min(30, Math.max(-30, offsets[prayer] + Number(step)));
      props.setDraft({ ...props.draft, offsets: { ...props.draft.offsets, [prayer]: next } });
    });
  });
}

/** The next-prayer card's preparation button becomes the button that opens the notification settings. */
export function adaptNotificationsButton(container: HTMLElement, getProps: () => PageHostProps): void {
  const button = container.querySelector('[data-purpose="top-bento-cards"] [data-onclick]');
  if (!button) return;
  button.id = 'adjustNotifications';
  button.removeAttribute('data-onclick');
  button.className = 'journey-toggle';
  button.textContent = 'ضبط التنبيهات';
  button.addEventListener('click', () => {
    rememberSettingsTab(NOTIFICATIONS_TAB);
    getProps().navigate('settings');
  });
}

export function wireAppBar(container: HTMLElement, tab: Tab, getProps: () => PageHostProps): void {
  container.querySelector('.salvek-about-logo')?.addEventListener('click', openAbout);
  const header = container.querySelector('header');
  const [dayLink, statsLink] = [...(header?.querySelectorAll('nav a') ?? [])] as HTMLElement[];
  const settingsButton = header?.querySelector('.header-context > button');
  const go = (target: Tab) => (event: Event) => {
    event.preventDefault();
    getProps().navigate(target);
  };
  dayLink?.addEventListener('click', go('day'));
  statsLink?.addEventListener('click', go('activity'));
  settingsButton?.addEventListener('click', go('settings'));
  if (tab !== 'day' && dayLink) {
    dayLink.classList.remove('bg-emerald-deep', 'text-white');
    dayLink.classList.add('text-stone-500');
  }
  if (tab === 'settings') settingsButton?.setAttribute('aria-current', 'page');
  header?.querySelector('.header-context')?.append(quitButton());
  if (tab === 'activity' && statsLink) {
    statsLink.classList.add('history-active');
    statsLink.setAttribute('aria-current', 'page');
  }
}

export const QUIT_BUTTON_ID = 'quitWithoutTray';

// The way out where the desktop shows no tray icon to quit from; shown only while it shows none.
function quitButton(): HTMLButtonElement {
  const button = make('button', 'header-quit');
  button.type = 'button';
  button.id = QUIT_BUTTON_ID;
  button.title = appBarTexts.quitTitle;
  const symbol = make('span', 'material-symbols-outlined', 'logout');
  symbol.setAttribute('aria-hidden', 'true');
  button.append(symbol, make('span', '', appBarTexts.quit));
  button.hidden = trayHostKnown() !== false;
  button.addEventListener('click', quitProgram);
  return button;
}

/** The footer's links: About, a separator, the feedback form and a status line for a failed open. */
export function fillFooterLinks(container: HTMLElement): void {
  const block = container.querySelector('#homeFooterLinks');
  if (!block) return;
  const about = make('button', '', footerTexts.about);
  about.type = 'button';
  about.addEventListener('click', openAbout);
  const dot = make('span', '', '·');
  dot.setAttribute('aria-hidden', 'true');
  const link = make('a', '', footerTexts.feedback);
  link.href = externalLink('feedbackForm');
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  link.title = footerTexts.feedbackTitle;
  const status = make('span');
  status.setAttribute('role', 'status');
  let opening = false;
  link.addEventListener('click', (event) => {
    if (!isDesktopApp()) return;
    event.preventDefault();
    if (opening) return;
    opening = true;
    loadOpenerModule()
      .then((opener) => opener.openExternal(link.href))
      .then(
        () => setTextIfChanged(status, ''),
        () => setTextIfChanged(status, footerTexts.feedbackFailed),
      )
      .finally(() => {
        opening = false;
      });
  });
  block.replaceChildren(about, dot, link, status);
}

const hijriFormat = new Intl.DateTimeFormat('ar-EG-u-ca-islamic', {
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  timeZone: 'UTC',
});
const gregorianFormat = new Intl.DateTimeFormat('ar-EG', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
  timeZone: 'UTC',
});

/**
 * The dates of the configured zone. The engine's own zone rules are old, so the wall clock comes from
 * the pages' zone table and is formatted as if it were UTC.
 */
export function headerDates(now: number, zone: string): { hijri: string; gregorian: string } {
  const wall = new Date(wallClockAsUtcMs(now, zone));
  return { hijri: hijriFormat.format(wall), gregorian: gregorianFormat.format(wall) };
}

// The dates of the last minute shown: they change at most with the minute, the page refreshes every second.
let shownDates = { key: '', hijri: '', gregorian: '' };

export function refreshAppBar(container: HTMLElement, props: PageHostProps): void {
  const key = `${props.config.timeZone}|${Math.floor(props.now / 60_000)}`;
  if (shownDates.key !== key) shownDates = { key, ...headerDates(props.now, props.config.timeZone) };
  const { hijri, gregorian } = shownDates;
  setTextIfChanged(container.querySelector('#headerHijri'), hijri);
  setTextIfChanged(container.querySelector('#headerGregorian'), gregorian);
  setTextIfChanged(container.querySelector('#headerLocation'), props.config.city);
  const quit = container.querySelector<HTMLElement>(`#${QUIT_BUTTON_ID}`);
  const withoutTray = trayHostKnown() === false;
  if (quit && quit.hidden === withoutTray) quit.hidden = !withoutTray;
}
