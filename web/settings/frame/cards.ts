// The cards of the settings page, in page order: each goes into its tab's panel. Adding a card is one
// entry here (its tab and its builder, which appends the card and may return a refresh).
import { buildFinalBackgroundCard } from '../backgrounds/FinalBackgroundCard';
import { buildCalendarExportCard } from '../calendar/card';
import { buildPlaceCard } from '../place/block';
import type { SettingsCardEntry } from './types';

export const settingsCards: readonly SettingsCardEntry[] = [
  { tab: 0, build: buildPlaceCard },
  // The prayer-screen background card reads the saved configuration, not the draft.
  { tab: 2, build: (panel, page) => buildFinalBackgroundCard(panel, () => page.props().config) },
  { tab: 4, build: (panel, page) => buildCalendarExportCard(panel, () => page.props()) },
];
