import { describe, expect, it } from 'vitest';
import { type AppConfig, copyOfDefaultConfig, defaultConfig } from './config/model';
import { CONFIG_KEY } from './config/storage';
import { MemoryStorage } from '../frame/test-support/memoryStorage';
import {
  addSavedPlace,
  applySavedPlace,
  countRecoverablePlaces,
  isValidSavedPlace,
  readSavedPlaces,
  recoverSetAsidePlaces,
  savedPlaceConfigFields,
  savedPlacesKey,
  saveLocation,
  writeSavedPlaces,
  type SavedPlace,
} from './places';
import {
  LOCATION_REFUSED_TEXT,
  LOCATION_WRITE_FAILED_TEXT,
  PLACE_INVALID_TEXT,
  PLACE_NAME_TAKEN_TEXT,
  PLACE_NAME_TEXT,
  PLACES_FULL_TEXT,
  PLACES_NOTHING_TO_RECOVER_TEXT,
  PLACES_SET_ASIDE_TEXT,
  PLACES_UNREADABLE_TEXT,
} from './notices';
import { readSetAside, UNREADABLE_PLACES_BACKUP_KEY } from './stored';

const place = (n: number, extra: Partial<Record<keyof SavedPlace, unknown>> = {}): SavedPlace =>
  ({
    id: `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`,
    name: `مكان ${n}`,
    latitude: 30.0444,
    longitude: 31.2357,
    timeZone: 'Africa/Cairo',
    method: 'egyptian',
    ...extra,
  }) as SavedPlace;

const list = (count: number) => Array.from({ length: count }, (_, i) => place(i + 1));
const storageWith = (value: unknown) =>
  new MemoryStorage({ [savedPlacesKey]: typeof value === 'string' ? value : JSON.stringify(value) });
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('isValidSavedPlace', () => {
  it.each([
    ['a valid place', {}, true],
    ['an empty id', { id: '' }, false],
    ['a numeric id', { id: 7 }, false],
    ['a blank name', { name: ' \u3000 ' }, false],
    ['80 letters', { name: 'ب'.repeat(80) }, true],
    ['81 letters', { name: 'ب'.repeat(81) }, false],
    ['80 letters counted with the spaces around them', { name: ` ${'ب'.repeat(79)} ` }, false],
    ['a latitude of 89', { latitude: -89 }, true],
    ['a latitude of 90', { latitude: 90 }, false],
    ['a longitude of 180', { longitude: -180 }, true],
    ['a longitude of 180.5', { longitude: 180.5 }, false],
    ['a latitude as text', { latitude: '30' }, false],
    ['the method "manual"', { method: 'manual' }, false],
    ['a Hanafi variant', { method: 'mwl.hanafi' }, false],
    ['a zone that does not exist', { timeZone: 'Asia/Nowhere' }, false],
    ['a zone in other letter case', { timeZone: 'africa/cairo' }, true],
    ['a zone that is not a text', { timeZone: null }, false],
  ])('%s', (_name, extra, valid) => {
    expect(isValidSavedPlace(place(1, extra))).toBe(valid);
  });
  it.each([null, [], 'place', 3])('refuses %j', (value) => expect(isValidSavedPlace(value)).toBe(false));
});

describe('readSavedPlaces', () => {
  it('an absent key and an empty list read as the empty list, and nothing is written', () => {
    const absent = new MemoryStorage();
    expect(readSavedPlaces(absent)).toEqual({ ok: true, value: [] });
    expect(absent.writes).toBe(0);
    expect(readSavedPlaces(storageWith([]))).toEqual({ ok: true, value: [] });
  });

  it.each([
    ['100 entries', list(100), true],
    ['101 entries', list(101), false],
    ['two entries with one id', [place(1), place(1, { name: 'آخر' })], false],
    ['names differing only in letter case', [place(1, { name: 'Home' }), place(2, { name: 'home' })], true],
    ['one latitude of 90', [place(1), place(2, { latitude: 90 })], false],
    ['one method "manual"', [place(1, { method: 'manual' })], false],
    ['one unknown zone', [place(1, { timeZone: 'Europe/Atlantis' })], false],
    ['JSON null', 'null', false],
    ['an object', { [place(1).id]: place(1) }, false],
    ['a number', '12', false],
    ['text that does not parse', '[{"id":', false],
  ])('%s', (_name, stored, readable) => {
    const storage = storageWith(stored);
    const before = storage.snapshot();
    const read = readSavedPlaces(storage);
    expect(read).toEqual(readable ? { ok: true, value: stored } : { ok: false, message: PLACES_UNREADABLE_TEXT });
    expect(storage.snapshot()).toEqual(before);
  });
});

describe('addSavedPlace', () => {
  const source = copyOfDefaultConfig();

  it.each([
    ['a name of only spaces, even when the list is full', list(100), '   ', PLACE_NAME_TEXT],
    ['an empty name', [], '', PLACE_NAME_TEXT],
    ['81 Arabic letters', [], 'ك'.repeat(81), PLACE_NAME_TEXT],
    ['79 letters and one outside the Basic Multilingual Plane', [], 'ك'.repeat(79) + '😀', PLACE_NAME_TEXT],
    ['a full list', list(100), 'جديد', PLACES_FULL_TEXT],
    ['a name taken apart from letter case and spaces', [place(1, { name: 'Home' })], '  HOME ', PLACE_NAME_TAKEN_TEXT],
    ['a name taken with spaces stored around it', [place(1, { name: ' البيت ' })], 'البيت', PLACE_NAME_TAKEN_TEXT],
  ])('refuses %s', (_name, places, name, message) => {
    const before = JSON.stringify(places);
    expect(addSavedPlace(places, source, name)).toEqual({ ok: false, message });
    expect(JSON.stringify(places)).toBe(before);
  });

  it.each([
    ['a latitude of 89.5', { latitude: 89.5 }],
    ['a longitude of 181', { longitude: 181 }],
    ['a zone that does not exist', { timeZone: 'Africa/Atlantis' }],
    ['the method "manual"', { method: 'manual' }],
  ])('refuses a source with %s', (_name, change) => {
    expect(addSavedPlace([], { ...source, ...change }, 'مكان')).toEqual({ ok: false, message: PLACE_INVALID_TEXT });
  });

  it('adds a trimmed, new entry at the end', () => {
    const places = [place(1, { name: 'Home' }), place(2, { name: 'home' })];
    const added = addSavedPlace(places, { ...source, timeZone: 'africa/cairo' }, '\u00a0 العمل\n');
    if (!added.ok) throw new Error(added.message);
    expect(added.value.slice(0, 2)).toEqual(places);
    expect(places).toHaveLength(2);
    const entry = added.value[2];
    expect(Object.keys(entry)).toEqual(['id', 'name', 'latitude', 'longitude', 'timeZone', 'method']);
    expect(entry).toMatchObject({
      name: 'العمل',
      latitude: source.latitude,
      longitude: source.longitude,
      timeZone: 'africa/cairo',
      method: 'egyptian',
    });
    expect(entry.id).toMatch(UUID_V4);
    expect(addSavedPlace(places, source, 'HOME')).toEqual({ ok: false, message: PLACE_NAME_TAKEN_TEXT });
  });

  it('accepts 80 letters and keeps places of the same coordinates apart by name', () => {
    const first = addSavedPlace([], source, 'ك'.repeat(80));
    expect(first.ok).toBe(true);
    const second = first.ok ? addSavedPlace(first.value, source, 'بيت الأهل') : first;
    expect(second.ok && second.value.length).toBe(2);
    expect(second.ok && second.value[0].id !== second.value[1].id).toBe(true);
  });
});

it('applying a place sets the city and the four location fields, nothing else', () => {
  const draft = { ...copyOfDefaultConfig(), hanafi: true, offsets: { ...defaultConfig.offsets, asr: 4 } };
  const chosen = place(3, {
    name: 'إسطنبول',
    latitude: 41.0082,
    longitude: 28.9784,
    timeZone: 'Europe/Istanbul',
    method: 'diyanet',
  });
  expect(savedPlaceConfigFields(chosen)).toEqual({
    city: 'إسطنبول',
    latitude: 41.0082,
    longitude: 28.9784,
    timeZone: 'Europe/Istanbul',
    method: 'diyanet',
  });
  const applied = applySavedPlace(draft, chosen);
  expect(applied).toEqual({ ...draft, ...savedPlaceConfigFields(chosen) });
  expect(draft.city).toBe(defaultConfig.city);
});

describe('saving the location', () => {
  const current = copyOfDefaultConfig();
  const draft = {
    ...current,
    city: 'جدة',
    latitude: 21.4858,
    longitude: 39.1925,
    timeZone: 'Asia/Riyadh',
    method: 'ummalqura',
    hanafi: true,
    offsets: { ...current.offsets, isha: 2 },
    lead: 99,
  };

  it('stores the draft location with the current other fields, and the place when named', () => {
    const storage = new MemoryStorage();
    const saved = saveLocation(storage, { ...current, lead: 20 }, draft, '  بيت جدة ');
    if (!saved.ok) throw new Error(saved.message);
    expect(saved.config).toMatchObject({
      city: 'بيت جدة',
      latitude: 21.4858,
      method: 'ummalqura',
      hanafi: true,
      lead: 20,
    });
    expect(saved.config.offsets.isha).toBe(2);
    expect(JSON.parse(storage.getItem(CONFIG_KEY) as string)).toEqual(saved.config);
    const places = readSavedPlaces(storage);
    expect(places.ok && places.value.map((p) => p.name)).toEqual(['بيت جدة']);
    expect(saved.notice).toBeNull();
  });

  it('without a name takes the draft city and leaves the list alone', () => {
    const storage = storageWith('not a list');
    const saved = saveLocation(storage, current, draft, '  ');
    expect(saved).toMatchObject({ ok: true, config: { city: 'جدة' } });
    expect(storage.getItem(savedPlacesKey)).toBe('not a list');
  });

  it('refuses an invalid location and a bad name, and writes nothing', () => {
    const storage = new MemoryStorage();
    expect(saveLocation(storage, current, { ...draft, timeZone: 'Asia/Atlantis' }, 'x')).toEqual({
      ok: false,
      message: LOCATION_REFUSED_TEXT,
    });
    expect(saveLocation(storage, current, draft, 'ك'.repeat(81))).toEqual({ ok: false, message: PLACE_NAME_TEXT });
    expect(storage.snapshot()).toEqual({});
  });

  it('a failed write puts both keys back', () => {
    const previousConfig = JSON.stringify(current);
    const previousPlaces = JSON.stringify([place(1)]);
    const storage = new MemoryStorage({ [CONFIG_KEY]: previousConfig, [savedPlacesKey]: previousPlaces });
    storage.refusedKeys.add(savedPlacesKey);
    expect(saveLocation(storage, current, draft, 'بيت')).toEqual({ ok: false, message: LOCATION_WRITE_FAILED_TEXT });
    expect(storage.snapshot()).toEqual({ [CONFIG_KEY]: previousConfig, [savedPlacesKey]: previousPlaces });
  });

  it('an unreadable list does not lock the user out: it is kept apart and a new list begins', () => {
    const unreadable = JSON.stringify([place(1), place(2, { latitude: 95 }), place(3)]);
    const storage = storageWith(unreadable);
    const saved = saveLocation(storage, current, draft, 'جدة');
    expect(saved).toMatchObject({ ok: true, notice: PLACES_SET_ASIDE_TEXT });
    expect(readSetAside(storage, UNREADABLE_PLACES_BACKUP_KEY)).toEqual([unreadable]);
    const read = readSavedPlaces(storage);
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['جدة']);
  });

  it('an unreadable list that cannot be kept apart is not overwritten', () => {
    const storage = storageWith('{oops');
    storage.refusedKeys.add(UNREADABLE_PLACES_BACKUP_KEY);
    expect(saveLocation(storage, current, draft, 'جدة')).toEqual({ ok: false, message: LOCATION_WRITE_FAILED_TEXT });
    expect(storage.getItem(savedPlacesKey)).toBe('{oops');
    expect(storage.getItem(CONFIG_KEY)).toBeNull();
  });
});

describe('recovering kept-apart places', () => {
  it('brings back the valid entries not yet listed, and keeps the kept-apart text', () => {
    const unreadable = JSON.stringify([place(1), place(2, { method: 'manual' }), place(3)]);
    const storage = storageWith(unreadable);
    saveLocation(storage, copyOfDefaultConfig(), copyOfDefaultConfig() as AppConfig, 'جديد');
    expect(countRecoverablePlaces(storage)).toBe(2);
    const recovered = recoverSetAsidePlaces(storage);
    expect(recovered).toMatchObject({ ok: true, value: { recovered: 2, left: 0 } });
    const read = readSavedPlaces(storage);
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['جديد', 'مكان 1', 'مكان 3']);
    expect(countRecoverablePlaces(storage)).toBe(0);
    expect(recoverSetAsidePlaces(storage)).toEqual({ ok: false, message: PLACES_NOTHING_TO_RECOVER_TEXT });
    expect(readSetAside(storage, UNREADABLE_PLACES_BACKUP_KEY)).toEqual([unreadable]);
  });

  it('stops at the list limit and says how many are left', () => {
    const storage = new MemoryStorage({
      [savedPlacesKey]: JSON.stringify(list(99)),
      [UNREADABLE_PLACES_BACKUP_KEY]: JSON.stringify([JSON.stringify([place(200), place(201), place(202)])]),
    });
    expect(recoverSetAsidePlaces(storage)).toMatchObject({ ok: true, value: { recovered: 1, left: 2 } });
    expect(recoverSetAsidePlaces(storage)).toEqual({ ok: false, message: PLACES_FULL_TEXT });
  });

  it('a stored list that cannot be read is offered before any place is saved over it', () => {
    const unreadable = JSON.stringify([place(1), place(2, { timeZone: 'Asia/Nowhere' }), place(3)]);
    const storage = storageWith(unreadable);
    expect(readSavedPlaces(storage)).toEqual({ ok: false, message: PLACES_UNREADABLE_TEXT });
    expect(countRecoverablePlaces(storage)).toBe(2);
    expect(storage.writes).toBe(0);
    expect(recoverSetAsidePlaces(storage)).toMatchObject({ ok: true, value: { recovered: 2, left: 0 } });
    const read = readSavedPlaces(storage);
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['مكان 1', 'مكان 3']);
    expect(readSetAside(storage, UNREADABLE_PLACES_BACKUP_KEY)).toEqual([unreadable]);
    expect(countRecoverablePlaces(storage)).toBe(0);
  });

  it('an unreadable current list is itself kept apart before recovery writes', () => {
    const old = JSON.stringify([place(5)]);
    const storage = new MemoryStorage({
      [savedPlacesKey]: '[{"broken"',
      [UNREADABLE_PLACES_BACKUP_KEY]: JSON.stringify([JSON.stringify([place(5), place(5)])]),
    });
    expect(recoverSetAsidePlaces(storage)).toMatchObject({ ok: true, value: { recovered: 1 } });
    expect(readSetAside(storage, UNREADABLE_PLACES_BACKUP_KEY)).toHaveLength(2);
    expect(JSON.parse(storage.getItem(savedPlacesKey) as string)).toEqual(JSON.parse(old));
  });
});

describe('writing the list from the settings pages', () => {
  it('refuses a list that would not read back, and writes nothing', () => {
    const storage = storageWith([place(1)]);
    expect(writeSavedPlaces(storage, [place(1), place(1)])).toEqual({ ok: false, message: PLACE_INVALID_TEXT });
    expect(writeSavedPlaces(storage, list(101))).toEqual({ ok: false, message: PLACE_INVALID_TEXT });
    expect(storage.writes).toBe(0);
  });

  it('stores a renamed list, or keeps the previous one when storage is full', () => {
    const storage = storageWith([place(1)]);
    expect(writeSavedPlaces(storage, [place(1, { name: 'اسم جديد' })])).toEqual({ ok: true });
    const before = storage.snapshot();
    storage.quota = storage.used();
    expect(writeSavedPlaces(storage, [place(1, { name: 'اسم أطول من السابق' })])).toEqual({
      ok: false,
      message: LOCATION_WRITE_FAILED_TEXT,
    });
    expect(storage.snapshot()).toEqual(before);
  });
});
