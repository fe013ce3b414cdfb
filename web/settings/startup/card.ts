// The start-up card, first on the tab of the program's own behaviour: the draft's start at login (only
// in the desktop application) with what it means, and the planned battery saving. The save of the page
// registers or removes the start at login.
import { invokeCommand, isDesktopApp } from '../../frame/bridge';
import { startupCardTexts } from './texts';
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
  const notices = desktopNotices(reply);
  if (notices.length === 0) return;
  const hint = card.querySelector('.settings-hint');
  const box = el('div', { id: 'desktopNotices', role: 'note' });
  for (const text of notices) box.append(el('p', { class: 'settings-hint settings-desktop-notice' }, text));
  if (hint) hint.after(box);
  else card.append(box);
}
