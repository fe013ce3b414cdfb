// The cards of the settings page, in page order: each goes into its tab's panel. Adding a card is one
// entry here (its tab and its builder, which appends the card and may return a refresh).
import { buildAppearanceCard } from '../appearance/card';
import { buildFinalBackgroundCard } from '../backgrounds/FinalBackgroundCard';
import { buildCalendarExportCard } from '../calendar/card';
import { buildCoachingSettings } from '../coaching/card';
import { buildDataCard } from '../data/card';
import { buildPlaceCard } from '../place/block';
import { buildPlannedCard, buildUpcomingFeatures } from '../planned/notes';
import { buildReflectionCard } from '../reflection/card';
import { buildStartupCard } from '../startup/card';
import type { SettingsCardEntry } from './types';

export const settingsCards: readonly SettingsCardEntry[] = [
  { tab: 0, build: buildPlaceCard },
  { tab: 0, build: buildReflectionCard },
  { tab: 0, build: buildPlannedCard },
  // The prayer-screen background card reads the saved configuration, not the draft.
  { tab: 2, build: (panel, page) => buildFinalBackgroundCard(panel, () => page.props().config) },
  // Stored at once, outside the draft.
  { tab: 2, build: (panel) => void buildCoachingSettings(panel, null) },
  { tab: 2, build: buildUpcomingFeatures },
  // First on its tab: the onboarding tour points at it.
  { tab: 3, build: buildStartupCard },
  { tab: 3, build: buildAppearanceCard },
  { tab: 4, build: (panel, page) => buildCalendarExportCard(panel, () => page.props()) },
  { tab: 4, build: buildDataCard },
];
