// The cards of the settings page, in page order: each goes into its tab's panel. Adding a card is one
// entry here (its tab and its builder, which appends the card and may return a refresh).
import { buildCalendarExportCard } from '../calendar/card';
import { buildPlaceCard } from '../place/block';
import type { SettingsCardEntry } from './types';

export const settingsCards: readonly SettingsCardEntry[] = [
  { tab: 0, build: buildPlaceCard },
  { tab: 4, build: (panel, page) => buildCalendarExportCard(panel, () => page.props()) },
];
