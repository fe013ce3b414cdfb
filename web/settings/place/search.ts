// The city search: ready cities that match show at once, then the online geocoding service is asked
// for more. Names, regions and countries from the network are only ever shown as text.
import { isDesktopApp } from '../../frame/bridge';
import { externalLink } from '../../frame/links';
import { methodForCountry } from '../../prayer/methods';
import { append, el, icon, setAttr, setText } from '../../frame/ui/elements';
import { openOutside } from '../frame/outside';
import { LABEL_SEPARATOR, normalizeSearchText, searchBuiltInCities } from './cities';
import { clearWhenStored, LOCATION_MODE_EVENT, SEARCH_TAB, type PlaceBlock } from './events';
import { searchPlacesOnline, type PlaceResult } from './geocoding';
import {
  EGYPT_COUNTRY,
  SEARCH_BUTTON_LABEL,
  SEARCH_FAILED,
  SEARCH_FIELD,
  SEARCH_LOCAL_MORE,
  SEARCH_NO_NETWORK,
  SEARCH_NO_NETWORK_WITH_LOCAL,
  SEARCH_NONE,
  SEARCH_OFFLINE_WITH_LOCAL,
  SEARCH_PICK,
  SEARCH_PLACEHOLDER,
  SEARCH_RESULTS_LABEL,
  SEARCH_RUNNING,
  SEARCH_TOO_SHORT,
  searchChosenText,
  SOURCE_DATA,
  SOURCE_OPEN_FAILED,
  SOURCE_PRIVACY,
  SOURCE_SUMMARY,
} from './texts';

export const SEARCH_DEBOUNCE_MS = 450;
export const SEARCH_TIMEOUT_MS = 12_000;
export const SEARCH_CACHE_SIZE = 20;
const GOVERNORATE_PREFIX = 'محافظه ';

/** The ready cities matching a query, as search results. */
export function localPlaceResults(query: string): PlaceResult[] {
  return searchBuiltInCities(query).map(({ city }) => {
    const area = city.label.slice(city.label.indexOf(LABEL_SEPARATOR) + LABEL_SEPARATOR.length);
    const egyptian = city.countryCode === 'EG';
    return {
      name: city.city,
      country: egyptian ? EGYPT_COUNTRY : area,
      countryCode: city.countryCode,
      region: egyptian ? area : '',
      latitude: city.latitude,
      longitude: city.longitude,
      timeZone: city.timeZone,
    };
  });
}

function resultKey(result: PlaceResult): string {
  let region = normalizeSearchText(result.region);
  if (region.startsWith(GOVERNORATE_PREFIX)) region = region.slice(GOVERNORATE_PREFIX.length);
  return `${result.countryCode}|${normalizeSearchText(result.name)}|${region}`;
}

/** Local results first, then the online ones; a result whose key was seen already is dropped. */
export function mergePlaceResults(local: readonly PlaceResult[], online: readonly PlaceResult[]): PlaceResult[] {
  const seen = new Set<string>();
  const merged: PlaceResult[] = [];
  for (const result of [...local, ...online]) {
    const key = resultKey(result);
    if (seen.has(key)) continue;
    seen.add(key);
    merged.push(result);
  }
  return merged;
}

/** The text of one result: name, region and country without empty or repeated parts. */
export function resultText(result: PlaceResult): string {
  const parts: string[] = [];
  for (const part of [result.name, result.region, result.country]) {
    if (part.trim() !== '' && !parts.includes(part)) parts.push(part);
  }
  return parts.join(LABEL_SEPARATOR);
}

/** The line of a failed online search: the missing network named when the machine has none. */
export function searchFailureText(withLocal: boolean, online: boolean): string {
  if (!online) return withLocal ? SEARCH_NO_NETWORK_WITH_LOCAL : SEARCH_NO_NETWORK;
  return withLocal ? SEARCH_OFFLINE_WITH_LOCAL : SEARCH_FAILED;
}

export interface CitySearchCard {
  reset(): void;
  setStatus(text: string, failed?: boolean): void;
}

export function buildCitySearchCard(block: PlaceBlock): CitySearchCard {
  const input = el('input', {
    type: 'search',
    id: 'citySearchQuery',
    maxlength: 100,
    placeholder: SEARCH_PLACEHOLDER,
    autocomplete: 'off',
    role: 'combobox',
    'aria-autocomplete': 'list',
    'aria-controls': 'citySearchResults',
    'aria-expanded': 'false',
  });
  const submit = el(
    'button',
    { type: 'button', id: 'citySearchSubmit', 'aria-label': SEARCH_BUTTON_LABEL, title: SEARCH_BUTTON_LABEL },
    icon('search'),
  );
  const list = el('div', {
    id: 'citySearchResults',
    class: 'city-search-results',
    role: 'listbox',
    'aria-label': SEARCH_RESULTS_LABEL,
    hidden: true,
  });
  const status = el('p', { class: 'city-search-status', role: 'status' });
  const section = el(
    'div',
    { class: 'city-search' },
    el('label', { class: 'stitch-field', for: 'citySearchQuery' }, el('span', {}, SEARCH_FIELD)),
    // The line stands between the caption and the box: the open list drops over what lies below the box.
    status,
    el('div', { class: 'city-search-box' }, input, submit, list),
  );
  clearWhenStored(block, status);
  block.panels[SEARCH_TAB].appendChild(section);

  let generation = 0;
  let request: AbortController | null = null;
  let debounce: ReturnType<typeof setTimeout> | undefined;
  let active = -1;
  let shown: PlaceResult[] = [];
  const cache = new Map<string, PlaceResult[]>();

  const setStatus = (text: string, failed = false) => {
    setText(status, text);
    setAttr(status, 'data-failed', failed ? 'true' : null);
  };
  const options = () => Array.from(list.children) as HTMLElement[];

  const setActive = (index: number) => {
    active = index;
    options().forEach((option, i) => setAttr(option, 'aria-selected', String(i === index)));
    const option = options()[index];
    setAttr(input, 'aria-activedescendant', option ? option.id : null);
    option?.scrollIntoView({ block: 'nearest' });
  };

  const show = (results: PlaceResult[]) => {
    list.replaceChildren();
    active = -1;
    setAttr(input, 'aria-activedescendant', null);
    shown = results;
    results.forEach((result, i) => {
      const option = el(
        'button',
        {
          type: 'button',
          role: 'option',
          'aria-selected': 'false',
          tabindex: '-1',
          id: `city-result-${generation}-${i}`,
        },
        resultText(result),
      );
      option.addEventListener('click', () => choose(i));
      list.appendChild(option);
    });
    list.hidden = results.length === 0;
    setAttr(input, 'aria-expanded', String(results.length > 0));
  };

  const reset = () => {
    generation += 1;
    request?.abort();
    request = null;
    clearTimeout(debounce);
    debounce = undefined;
    submit.disabled = false;
    setAttr(input, 'aria-busy', 'false');
    show([]);
    setStatus('');
  };

  const run = async () => {
    reset();
    const query = input.value.trim();
    if (query.length < 2) {
      setStatus(SEARCH_TOO_SHORT);
      return;
    }
    block.dropPosition();
    const asked = generation;
    const local = localPlaceResults(query);
    show(local);
    const controller = new AbortController();
    request = controller;
    const timer = setTimeout(() => controller.abort(), SEARCH_TIMEOUT_MS);
    // A focused button that is disabled loses the focus, which would count as leaving the section.
    if (document.activeElement === submit) input.focus();
    submit.disabled = true;
    setAttr(input, 'aria-busy', 'true');
    setStatus(local.length > 0 ? SEARCH_LOCAL_MORE : SEARCH_RUNNING);
    const current = () => asked === generation && section.isConnected;
    try {
      const key = query.toLocaleLowerCase();
      const online = cache.get(key) ?? (await searchPlacesOnline(query, controller.signal));
      if (!current()) return;
      if (!cache.has(key)) {
        if (cache.size >= SEARCH_CACHE_SIZE) cache.clear();
        cache.set(key, online);
      }
      const merged = mergePlaceResults(local, online);
      show(merged);
      setStatus(merged.length > 0 ? SEARCH_PICK : SEARCH_NONE);
    } catch {
      if (current()) setStatus(searchFailureText(local.length > 0, navigator.onLine), true);
    } finally {
      clearTimeout(timer);
      if (asked === generation) {
        submit.disabled = false;
        setAttr(input, 'aria-busy', 'false');
        request = null;
      }
    }
  };

  function choose(index: number) {
    const result = shown[index];
    if (!result) return;
    block.dropPosition();
    block.page.updateDraft({
      city: result.name,
      latitude: result.latitude,
      longitude: result.longitude,
      timeZone: result.timeZone,
      method: methodForCountry(result.countryCode),
    });
    input.value = resultText(result);
    // The focus comes back to the input before the list goes, so leaving the section is not seen.
    input.focus();
    reset();
    setStatus(searchChosenText(result.name));
  }

  input.addEventListener('input', () => {
    reset();
    if (input.value.trim().length >= 2) debounce = setTimeout(() => void run(), SEARCH_DEBOUNCE_MS);
  });
  submit.addEventListener('click', () => void run());
  input.addEventListener('keydown', (event) => {
    const count = shown.length;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      reset();
    } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && !list.hidden && count > 0) {
      event.preventDefault();
      const down = event.key === 'ArrowDown';
      setActive(active < 0 ? (down ? 0 : count - 1) : (active + (down ? 1 : count - 1)) % count);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (!list.hidden && active >= 0) choose(active);
      else void run();
    }
  });

  // Anything done elsewhere in the place block ends the search; what happens inside it does not.
  const outside = (event: Event) => !(event.target instanceof Node && section.contains(event.target));
  block.element.addEventListener(LOCATION_MODE_EVENT, () => reset());
  for (const type of ['input', 'change']) {
    block.element.addEventListener(type, (event) => {
      if (outside(event)) reset();
    });
  }
  block.element.addEventListener('click', (event) => {
    if (event.target instanceof Element && event.target.closest('#locateCurrent')) reset();
  });
  section.addEventListener('focusout', (event) => {
    const next = event.relatedTarget;
    if (!(next instanceof Node && section.contains(next))) reset();
  });

  return { reset, setStatus };
}

/** The collapsed note on where the cities' data comes from, with its three links. */
export function buildSourceNote(setStatus: (text: string) => void): HTMLElement {
  const link = (text: string, url: string) => {
    const anchor = el('a', { href: url, target: '_blank', rel: 'noopener noreferrer' }, text);
    anchor.addEventListener('click', (event) => {
      if (!isDesktopApp()) return;
      event.preventDefault();
      openOutside(url).catch(() => setStatus(SOURCE_OPEN_FAILED));
    });
    return anchor;
  };
  const line = el('p', {}, SOURCE_DATA);
  append(
    line,
    link('Open-Meteo', externalLink('openMeteo')),
    ' ',
    link('GeoNames', externalLink('geoNames')),
    ' ',
    link('CC BY 4.0', externalLink('ccBy40')),
  );
  return el(
    'details',
    { class: 'location-source' },
    el('summary', {}, SOURCE_SUMMARY),
    el('p', {}, SOURCE_PRIVACY),
    line,
  );
}
