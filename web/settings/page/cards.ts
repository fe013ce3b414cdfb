// The cards of the settings page, in page order: each goes into its tab's panel. Adding a card is one
// entry here (its tab and its builder, which appends the card and may return a refresh). Refreshes run
// in this order too, the timing card's first.
import { buildAppearanceCard } from '../appearance/card';
import { buildCalendarExportCard } from '../calendar/card';
import { buildCoachingSettings } from '../coaching/card';
import { buildDataCard } from '../data/card';
import { buildPlaceCard } from '../place/block';
import { buildPlannedCard, buildUpcomingFeatures } from '../planned/notes';
import { buildReflectionCard } from '../reflection/card';
import { buildStartupCard } from '../startup/card';
import { adoptTimerMessages, buildLegacyNotice, buildPrayerScreenCard, buildStrictAlertCard } from '../strict/cards';
import { buildCalculationRows } from '../timing/calculation';
import { buildTimingCards } from '../timing/editor';
import type { SettingsCardEntry } from '../frame/types';

export const settingsCards: readonly SettingsCardEntry[] = [
  { tab: 2, build: buildTimingCards },
  { tab: 0, build: buildPlaceCard },
  // The method, madhab and offset rows go into the place card's advanced section.
  { tab: 0, build: buildCalculationRows },
  { tab: 0, build: buildReflectionCard },
  { tab: 0, build: buildPlannedCard },
  { tab: 2, build: (panel, page) => buildStrictAlertCard(panel, page) },
  // Holds the prayer-screen background card, which reads the saved configuration, not the draft.
  { tab: 2, build: buildPrayerScreenCard },
  // Stored at once, outside the draft; the timer messages move into the initial alert card's collapsible.
  {
    tab: 2,
    build: (panel) => {
      const wrapper = buildCoachingSettings(panel, null);
      const messages = [...wrapper.children].find((card) => card.id === 'timerMessages');
      if (messages instanceof HTMLElement) adoptTimerMessages(messages, panel);
    },
  },
  { tab: 2, build: buildUpcomingFeatures },
  { tab: 2, build: (panel) => buildLegacyNotice(panel) },
  // First on its tab: the onboarding tour points at it.
  { tab: 3, build: buildStartupCard },
  { tab: 3, build: buildAppearanceCard },
  { tab: 4, build: (panel, page) => buildCalendarExportCard(panel, () => page.props()) },
  { tab: 4, build: buildDataCard },
];
