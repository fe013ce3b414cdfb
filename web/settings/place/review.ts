// The review of the chosen place: its name, its calculation method, today's adhan times there, and
// the button that stores the place (and, with a name, keeps it in the saved places) at once.
import { arabicPrayerNames } from '../../prayer/config/texts';
import { validateConfig } from '../../prayer/config/validate';
import { dateKeyInZone } from '../../prayer/dates';
import { arabicMethodNames } from '../../prayer/notices';
import { buildDayPlans } from '../../prayer/plans';
import { formatTimeOfDay } from '../../prayer/texts';
import { append, el, messageOf, setAttr, setDisabled, setHidden, setText } from '../../frame/ui/elements';
import { PLACE_STORED_EVENT, type PlaceBlock } from './events';
import { buildSavedPlacesCard } from './saved';
import {
  LOCATION_SAVE_FAILED,
  LOCATION_SAVED,
  METHOD_PREFIX,
  REVIEW_HEADING,
  REVIEW_INVALID,
  SAVE_LOCATION,
  SAVING,
  takeZoneText,
  zoneAtSeaText,
  zoneFarText,
  zoneNearestText,
  zoneOfPointText,
} from './texts';
import { zoneMismatch, zoneOffer } from './zoneHint';
import { findZoneOfPoint, type ZoneFound } from './zoneLookup';

export function buildPlaceReview(block: PlaceBlock) {
  const summary = el('p', { id: 'cityLocationSummary' });
  const method = el('p', { id: 'cityLocationMethod' });
  const times = el('div', { id: 'cityLocationTimes' });
  const save = el('button', { type: 'button', class: 'stitch-control', id: 'saveLocation' }, SAVE_LOCATION);
  const status = el('p', { class: 'city-location-status', role: 'status' });
  const zoneLine = el('span', {});
  const useZone = el('button', { type: 'button', class: 'stitch-control' });
  const zoneHint = el('p', { class: 'location-zone-hint', hidden: true }, zoneLine, useZone);
  const section = el('section', { class: 'city-location-preview' }, el('h3', {}, REVIEW_HEADING), summary);
  append(section, method, times, zoneHint, save, status);
  let offeredZone = '';
  useZone.addEventListener('click', () => {
    if (offeredZone !== '') block.page.updateDraft({ timeZone: offeredZone });
  });
  // The zone of the point itself, asked once per point: for a point the user entered (it differs from the
  // stored place) or a stored place whose zone looks far from it; the lookup loads only then.
  let pointKey = '';
  let found: ZoneFound | null = null;

  const showZoneHint = () => {
    const { now } = block.page.props();
    const valid = validateConfig(block.page.draft());
    const offer = valid ? zoneOffer(valid.latitude, valid.longitude, valid.timeZone, now, found) : null;
    setHidden(zoneHint, offer === null);
    offeredZone = offer?.zone ?? '';
    setHidden(useZone, offeredZone === '');
    if (!offer || !valid) return;
    const lead = offer.atSea ? zoneAtSeaText(valid.timeZone) : zoneFarText(valid.timeZone);
    const source = offer.city
      ? zoneNearestText(offer.city.city, offer.city.timeZone)
      : offer.zone !== ''
        ? zoneOfPointText(offer.zone)
        : '';
    setText(zoneLine, lead + source);
    setText(useZone, offer.zone !== '' ? takeZoneText(offer.zone) : '');
  };

  const askZoneOfPoint = (latitude: number, longitude: number, stored: boolean, zone: string, now: number) => {
    const key = `${latitude},${longitude}`;
    if (key === pointKey) return;
    pointKey = key;
    found = null;
    if (stored && !zoneMismatch(latitude, longitude, zone, now)) return;
    void findZoneOfPoint(latitude, longitude).then((answer) => {
      if (key !== pointKey || !section.isConnected) return;
      found = answer;
      showZoneHint();
    });
  };
  block.element.appendChild(section);
  const saved = buildSavedPlacesCard(block, section, summary);

  let signature = '';
  let saving = false;
  // A successful save changes the reviewed place (its name) as it reports success: that one change
  // keeps the report rather than clearing it.
  let keepStatus = false;

  const refresh = () => {
    const { config, now, saveLocation } = block.page.props();
    const draft = block.page.draft();
    const valid = validateConfig(draft);
    setHidden(save, typeof saveLocation !== 'function');
    setDisabled(save, saving || !valid);
    const zone = valid ? valid.timeZone : config.timeZone;
    const next = JSON.stringify([
      draft.city,
      draft.latitude,
      draft.longitude,
      draft.timeZone,
      draft.method,
      draft.hanafi,
      draft.offsets,
      draft.timeFormat,
      dateKeyInZone(now, zone),
    ]);
    const keep = keepStatus;
    keepStatus = false;
    if (next === signature) return;
    signature = next;
    saved.sync();
    if (!keep) setText(status, '');
    setText(summary, String(draft.city ?? ''));
    setAttr(summary, 'title', String(draft.timeZone ?? ''));
    setText(method, METHOD_PREFIX + (arabicMethodNames[draft.method] ?? String(draft.method ?? '')));
    if (valid) {
      const stored = valid.latitude === config.latitude && valid.longitude === config.longitude;
      askZoneOfPoint(valid.latitude, valid.longitude, stored, valid.timeZone, now);
    }
    showZoneHint();
    if (!valid) {
      times.replaceChildren(REVIEW_INVALID);
      return;
    }
    const today = dateKeyInZone(now, valid.timeZone);
    times.replaceChildren(
      ...buildDayPlans(now, valid)
        .filter((plan) => plan.dateKey === today)
        .map((plan) =>
          el(
            'span',
            { class: 'city-location-time' },
            `${arabicPrayerNames[plan.prayer]} ${formatTimeOfDay(plan.adhanAt, valid)}`,
          ),
        ),
    );
  };

  save.addEventListener('click', () => {
    const { saveLocation } = block.page.props();
    if (saving || typeof saveLocation !== 'function') return;
    saving = true;
    save.disabled = true;
    setText(status, SAVING);
    const name = saved.placeName.value.trim();
    Promise.resolve()
      .then(() => (name === '' ? saveLocation() : saveLocation(name)))
      .then(() => {
        saved.placeName.value = '';
        saved.refresh();
        setText(status, LOCATION_SAVED);
        keepStatus = true;
        block.element.dispatchEvent(new Event(PLACE_STORED_EVENT));
      })
      .catch((error: unknown) => setText(status, messageOf(error, LOCATION_SAVE_FAILED)))
      .finally(() => {
        saving = false;
        save.disabled = false;
      });
  });

  return { refresh };
}
