// The start-up card, first on the tab of the program's own behaviour: the draft's start at login (only
// in the desktop application) with what it means, and the planned battery saving. The save of the page
// registers or removes the start at login.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { NO_TRAY_PACKAGE, startupCardTexts } from './texts';
import { noteTrayHost } from './trayHost';
import { el } from '../../frame/ui/elements';
import { comingFeature, settingsCard } from '../frame/fields';

export function buildStartupCard(panel: HTMLElement): void {
  const desktop = isDesktopApp();
  const card = settingsCard(startupCardTexts.title);
  card.id = 'settingsStartup';
  const box = el('input', { type: 'checkbox', id: 'launchAtLogin', 'data-field': 'launchAtLogin', disabled: !desktop });
  card.append(
    el('label', { class: 'stitch-field' }, el('span', {}, startupCardTexts.checkbox), box),
    el('p', { class: 'settings-hint' }, desktop ? startupCardTexts.hintDesktop : startupCardTexts.hintBrowser),
    comingFeature(startupCardTexts.batteryTitle, startupCardTexts.batteryText),
  );
  panel.append(card);
  if (desktop) void addDesktopNotices(card);
}

/** What this desktop does not do for the program, from the host's answer: one sentence each. */
export function desktopNotices(reply: unknown): string[] {
  if (typeof reply !== 'object' || reply === null) return [];
  const facts = reply as Record<string, unknown>;
  const notices: string[] = [];
  if (facts.trayHost === false) notices.push(startupCardTexts.noTrayHost);
  if (facts.windowRulesRefused === true) notices.push(startupCardTexts.windowRulesRefused);
  return notices;
}

// The host says whether the desktop shows a tray icon and keeps the windows' rules; a failed answer
// adds nothing (the card's own hint stays).
async function addDesktopNotices(card: HTMLElement): Promise<void> {
  let reply: unknown;
  try {
    reply = await invokeCommand('startup_status');
  } catch {
    return;
  }
  noteTrayHost(reply);
  const notices = desktopNotices(reply);
  const hint = card.querySelector('.settings-hint');
  // Without a tray there is no icon to quit from: the hint says where the way out is.
  if (hint && (reply as { trayHost?: unknown } | null)?.trayHost === false) {
    hint.textContent = startupCardTexts.hintNoTray;
  }
  if (notices.length === 0) return;
  const box = el('div', { id: 'desktopNotices', role: 'note' });
  for (const text of notices)
    box.append(el('p', { class: 'settings-hint settings-desktop-notice' }, ...noticeParts(text)));
  if (hint) hint.after(box);
  else card.append(box);
}

// A notice's text with the package name as one isolated left-to-right run that never breaks.
function noticeParts(text: string): (string | HTMLElement)[] {
  const at = text.indexOf(NO_TRAY_PACKAGE);
  if (at < 0) return [text];
  const name = el('bdi', { class: 'settings-package-name', dir: 'ltr' }, NO_TRAY_PACKAGE);
  return [text.slice(0, at), name, text.slice(at + NO_TRAY_PACKAGE.length)];
}
