// The start-up card, first on the tab of the program's own behaviour: the draft's start at login (only
// in the desktop application) with what it means, and the planned battery saving. The save of the page
// registers or removes the start at login.
import { isDesktopApp } from '../../frame/bridge';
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
}
