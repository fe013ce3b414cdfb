// The place card: four ways to choose the place (ready cities, city search, device position, pasted
// coordinates), the saved places, the review of the chosen place with its own save, the advanced
// calculation settings and the note on the cities' data source. Every way only fills the draft.
import { append, el, icon, setAttr, setHidden, setText } from '../../frame/ui/elements';
import { settingsCard, settingsField } from '../frame/fields';
import type { SettingsCardRefresh, SettingsPage } from '../frame/types';
import { builtInCities } from './cities';
import { clearWhenStored, LOCATION_MODE_EVENT, MANUAL_TAB, type PlaceBlock } from './events';
import { buildManualPanel } from './manual';
import { buildDevicePositionPanel } from './position';
import { buildPlaceReview } from './review';
import { buildCitySearchCard, buildSourceNote } from './search';
import {
  ADVANCED_SUMMARY,
  CITY_CHOSEN_TEXT,
  CUSTOM_PLACE_OPTION,
  FIELD_CITY,
  FIELD_LATITUDE,
  FIELD_LONGITUDE,
  FIELD_TIME_ZONE,
  METHOD_TABS_LABEL,
  methodTabCaptions,
  PLACE_CARD_SUBTITLE,
  PLACE_CARD_TITLE,
  READY_FIELD,
  READY_SELECT_LABEL,
} from './texts';

export const panelIds = ['location-ready', 'location-search', 'location-gps', 'location-manual'] as const;
const placeErrorKeys = ['city', 'latitude', 'longitude', 'timeZone'];

function buildReadyCities(block: PlaceBlock, focusMap: () => void): () => void {
  const select = el(
    'select',
    { id: 'settingsCity', 'aria-label': READY_SELECT_LABEL },
    el('option', { value: '' }, CUSTOM_PLACE_OPTION),
  );
  const groups = new Map<string, HTMLOptGroupElement>();
  builtInCities.forEach((city, index) => {
    let group = groups.get(city.group);
    if (!group) {
      group = el('optgroup', { label: city.group });
      groups.set(city.group, group);
      select.appendChild(group);
    }
    group.appendChild(el('option', { value: index }, city.label));
  });
  // The choice is confirmed in this panel, where the user made it (the device-position line gets it too).
  const status = el('p', { class: 'ready-city-status', role: 'status' });
  append(block.panels[0], el('label', { class: 'stitch-field' }, el('span', {}, READY_FIELD), select), status);
  clearWhenStored(block, status);
  select.addEventListener('change', () => {
    setText(status, '');
    if (select.value === '') {
      block.selectMethod(MANUAL_TAB);
      focusMap();
      return;
    }
    const city = builtInCities[Number(select.value)];
    if (!city) return;
    block.dropPosition();
    block.page.updateDraft({
      city: city.city,
      latitude: city.latitude,
      longitude: city.longitude,
      timeZone: city.timeZone,
      method: city.method,
    });
    block.setPositionStatus(CITY_CHOSEN_TEXT);
    setText(status, CITY_CHOSEN_TEXT);
  });
  return () => {
    const draft = block.page.draft();
    const index = builtInCities.findIndex(
      (city) =>
        city.city === draft.city &&
        city.latitude === draft.latitude &&
        city.longitude === draft.longitude &&
        city.timeZone === draft.timeZone,
    );
    const value = index < 0 ? '' : String(index);
    if (select.value !== value) select.value = value;
  };
}

/** Builds the place card into the panel and returns its refresh. */
export function buildPlaceCard(panel: HTMLElement, page: SettingsPage): SettingsCardRefresh {
  const card = settingsCard(PLACE_CARD_TITLE);
  const title = card.querySelector('h2') as HTMLHeadingElement;
  title.prepend(icon('explore'));
  title.after(el('p', { class: 'settings-card-subtitle' }, PLACE_CARD_SUBTITLE));
  const element = el('div', { class: 'settings-location' });
  card.appendChild(element);
  panel.appendChild(card);

  const tabList = el('div', { class: 'location-method-tabs', role: 'tablist', 'aria-label': METHOD_TABS_LABEL });
  const tabs = methodTabCaptions.map((caption, i) =>
    el(
      'button',
      {
        type: 'button',
        class: 'stitch-control',
        id: `location-method-${i}`,
        role: 'tab',
        'aria-controls': panelIds[i],
        'aria-selected': 'false',
        tabindex: '-1',
      },
      caption,
    ),
  );
  append(tabList, ...tabs);
  const panels = panelIds.map((id, i) =>
    el('div', {
      id,
      class: 'location-method-panel',
      role: 'tabpanel',
      'aria-labelledby': `location-method-${i}`,
      hidden: true,
    }),
  );
  append(element, tabList, ...panels);

  let position: ReturnType<typeof buildDevicePositionPanel> | null = null;
  let current = -1;
  const block: PlaceBlock = {
    element,
    page,
    panels,
    selectMethod(index, byKeyboard = false) {
      position?.drop();
      element.dispatchEvent(new Event(LOCATION_MODE_EVENT));
      current = index;
      tabs.forEach((tab, i) => {
        setAttr(tab, 'aria-selected', String(i === index));
        setAttr(tab, 'tabindex', i === index ? '0' : '-1');
        setHidden(panels[i], i !== index);
      });
      if (byKeyboard) tabs[index].focus();
    },
    dropPosition: () => position?.drop(),
    setPositionStatus: (text) => position?.setStatus(text),
  };
  tabs.forEach((tab, i) => {
    tab.addEventListener('click', () => block.selectMethod(i));
    tab.addEventListener('keydown', (event) => {
      const n = tabs.length;
      const next =
        event.key === 'ArrowLeft'
          ? (i + 1) % n
          : event.key === 'ArrowRight'
            ? (i + n - 1) % n
            : event.key === 'Home'
              ? 0
              : event.key === 'End'
                ? n - 1
                : -1;
      if (next < 0) return;
      event.preventDefault();
      block.selectMethod(next, true);
    });
  });

  // The four place boxes of the draft: the zone is edited in the manual panel, the others only shown.
  const fields = {
    city: settingsField(FIELD_CITY, 'city', page.draft().city),
    latitude: settingsField(FIELD_LATITUDE, 'latitude', page.draft().latitude, 'number'),
    longitude: settingsField(FIELD_LONGITUDE, 'longitude', page.draft().longitude, 'number'),
    timeZone: settingsField(FIELD_TIME_ZONE, 'timeZone', page.draft().timeZone),
  };

  position = buildDevicePositionPanel(block);
  const manual = buildManualPanel(block, fields);
  const refreshReady = buildReadyCities(block, manual.focusMap);
  const search = buildCitySearchCard(block);
  const review = buildPlaceReview(block);
  const advanced = el(
    'details',
    { class: 'location-advanced' },
    el('summary', { 'data-purpose': 'location-advanced-summary' }, ADVANCED_SUMMARY),
  );
  append(element, advanced, buildSourceNote(search.setStatus));

  // A pending device position goes with any input in the manual panel or the advanced settings.
  for (const area of [panels[MANUAL_TAB], advanced]) {
    area.addEventListener('input', () => position?.drop());
  }

  block.selectMethod(0);

  return (errors) => {
    if (!element.isConnected) return;
    refreshReady();
    if (current !== MANUAL_TAB && placeErrorKeys.some((key) => key in errors)) block.selectMethod(MANUAL_TAB);
    manual.refresh();
    review.refresh();
    // The advanced block shows once the calculation settings have been put into it.
    setHidden(advanced, advanced.children.length <= 1);
  };
}
