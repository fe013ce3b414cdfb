// @vitest-environment jsdom
// The place card's ready cities, pasted coordinates, saved places and place review, on a page whose
// stand-in root stores a place the way the main window's root does.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge, type FakeBridge } from '../../frame/test-support/bridge.fake';
import { holdKeeps } from '../../frame/test-support/heldKeeps';

import { pageStorage } from '../../frame/storage';
import { copyOfDefaultConfig } from '../../prayer/config/model';
import { readSavedPlaces, saveLocation, savedPlacesKey, type SavedPlace } from '../../prayer/places';
import { mountSettings, type SettingsHarness } from '../test-support/harness';

let page: SettingsHarness;

function mount() {
  page = mountSettings({
    saveLocation: (name?: string) => {
      const outcome = saveLocation(pageStorage(), page.props.config, page.props.draft, name);
      if (!outcome.ok) throw new Error(outcome.message);
      const draft = name ? { ...page.props.draft, city: outcome.config.city } : page.props.draft;
      page.props = { ...page.props, config: outcome.config, draft };
      page.refresh();
    },
  });
}

const place = (id: string, name: string, extra: Partial<SavedPlace> = {}): SavedPlace => ({
  id,
  name,
  latitude: 21.42664,
  longitude: 39.82563,
  timeZone: 'Asia/Riyadh',
  method: 'ummalqura',
  ...extra,
});

function storePlaces(places: unknown) {
  localStorage.setItem(savedPlacesKey, JSON.stringify(places));
}

// A change of the list shows once it is kept: a moment later even where nobody keeps a copy.
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

function choose(selector: string, value: string) {
  const select = page.$<HTMLSelectElement>(selector);
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(() => page.dispose());

describe('ready cities', () => {
  it('lists the cities in two groups and puts the chosen one into the draft', () => {
    mount();
    const groups = [...page.root.querySelectorAll('#settingsCity optgroup')].map((g) => g.getAttribute('label'));
    expect(groups).toEqual(['مصر', 'مدن خارج مصر']);
    expect(page.$<HTMLSelectElement>('#settingsCity').value).toBe('0');
    choose('#settingsCity', '33');
    expect(page.props.draft).toMatchObject({
      city: 'مكة المكرمة',
      latitude: 21.42664,
      longitude: 39.82563,
      timeZone: 'Asia/Riyadh',
      method: 'ummalqura',
    });
    expect(page.$('#locationStatus').textContent).toBe('تم اختيار بيانات المدينة؛ احفظ التفضيلات لتطبيقها.');
    // the confirmation stands in the panel where the city was chosen, too
    expect(page.$('#location-ready .ready-city-status').textContent).toBe(
      'تم اختيار بيانات المدينة؛ احفظ التفضيلات لتطبيقها.',
    );
    page.type('input[data-field="timeZone"]', 'Asia/Dubai');
    expect(page.$<HTMLSelectElement>('#settingsCity').value).toBe('');
  });

  it('the custom place opens the manual panel', () => {
    mount();
    choose('#settingsCity', '');
    expect(page.$('#location-manual').hidden).toBe(false);
    expect(document.activeElement?.id).toBe('openCoordinateMap');
  });
});

describe('pasted coordinates', () => {
  it('fill the draft and keep its zone and method; a link changes nothing', () => {
    mount();
    const paste = page.$<HTMLInputElement>('#coordinatePaste');
    const status = page.$('#coordinatePasteStatus');
    page.type('#coordinatePaste', '30.5938,32.2699');
    expect(page.props.draft).toMatchObject({ latitude: 30.5938, longitude: 32.2699, city: 'مكان محدد يدويًا' });
    expect(page.props.draft.timeZone).toBe('Africa/Cairo');
    expect(status.textContent).toBe('تم تجهيز الإحداثيات للمراجعة فقط؛ لم تُحفظ بعد.');
    const before = structuredClone(page.props.draft);
    for (const text of ['89.5, 32', 'https://maps.example.com/?q=30,32']) {
      page.type('#coordinatePaste', text);
      expect(page.props.draft).toEqual(before);
      expect(status.textContent).toBe('لم نغيّر المكان. الصق رقمين عشريين مفصولين بفاصلة، وليس رابط خريطة.');
      expect(paste.getAttribute('aria-invalid')).toBe('true');
    }
    page.type('#coordinatePaste', '');
    expect(status.textContent).toBe('');
    expect(paste.hasAttribute('aria-invalid')).toBe(false);
  });
});

describe('lines that say the place is not saved yet', () => {
  it('go once the place is stored; the others stay', async () => {
    mount();
    choose('#settingsCity', '33');
    page.type('#coordinatePaste', '24.7136, 46.6753');
    const search = page.$('.city-search-status');
    search.textContent = 'تم اختيار جدة؛ راجع المواقيت واحفظ.';
    expect(page.$('#coordinatePasteStatus').textContent).toBe('تم تجهيز الإحداثيات للمراجعة فقط؛ لم تُحفظ بعد.');
    page.$<HTMLInputElement>('#placeName').value = 'الرياض';
    page.$('#saveLocation').click();
    await settled();
    expect(page.$('.city-location-status').textContent).toBe('تم حفظ المكان والمواقيت.');
    for (const line of ['#coordinatePasteStatus', '#location-ready .ready-city-status', '.city-search-status']) {
      expect(page.$(line).textContent, line).toBe('');
    }
    // the device-position line loses the city's confirmation too
    expect(page.$('#locationStatus').textContent).toBe('');
  });

  it('a failed store keeps them', async () => {
    page = mountSettings({
      saveLocation: () => {
        throw new Error('تعذر الحفظ');
      },
    });
    page.type('#coordinatePaste', '24.7136, 46.6753');
    page.$('#saveLocation').click();
    await settled();
    expect(page.$('#coordinatePasteStatus').textContent).toBe('تم تجهيز الإحداثيات للمراجعة فقط؛ لم تُحفظ بعد.');
  });
});

describe('a zone far from the place', () => {
  it("offers the nearest ready city's zone under the review; the zone changes only when taken", () => {
    mount();
    const hint = page.$('.location-zone-hint');
    expect(hint.hidden).toBe(true);
    page.type('input[data-field="timeZone"]', 'Europe/London');
    page.type('#coordinatePaste', '24.7136, 46.6753');
    expect(hint.hidden).toBe(false);
    expect(hint.textContent).toContain('Europe/London');
    expect(page.props.draft.timeZone).toBe('Europe/London');
    const take = hint.querySelector('button') as HTMLButtonElement;
    expect(take.hidden).toBe(false);
    expect(take.textContent).toBe('استخدم Asia/Riyadh');
    take.click();
    expect(page.props.draft).toMatchObject({ timeZone: 'Asia/Riyadh', latitude: 24.7136, longitude: 46.6753 });
    expect(hint.hidden).toBe(true);
  });
});

describe('the zone of pasted coordinates', () => {
  it.each([
    ['Jakarta', '-6.2088, 106.8456', 'Asia/Jakarta'],
    ['Reykjavik', '64.1466, -21.9426', 'Atlantic/Reykjavik'],
  ])(
    'offers the zone of the point itself for %s, far from every ready city; taken with one click',
    async (_, text, zone) => {
      mount();
      const hint = page.$('.location-zone-hint');
      const before = page.props.draft.timeZone;
      page.type('#coordinatePaste', text);
      const take = hint.querySelector('button') as HTMLButtonElement;
      await vi.waitFor(() => expect(take.textContent).toBe(`استخدم ${zone}`));
      expect(hint.hidden).toBe(false);
      expect(take.hidden).toBe(false);
      expect(hint.textContent).toContain(`الإحداثيات دي في المنطقة الزمنية ${zone}.`);
      expect(page.props.draft.timeZone).toBe(before);
      take.click();
      expect(page.props.draft.timeZone).toBe(zone);
      expect(hint.hidden).toBe(true);
    },
  );

  it('says plainly that a point lies at sea and changes nothing', async () => {
    mount();
    const hint = page.$('.location-zone-hint');
    const before = page.props.draft.timeZone;
    page.type('#coordinatePaste', '0, -30');
    await vi.waitFor(() => expect(hint.textContent).toContain('النقطة دي في عرض البحر'));
    expect(hint.hidden).toBe(false);
    expect((hint.querySelector('button') as HTMLButtonElement).hidden).toBe(true);
    expect(page.props.draft.timeZone).toBe(before);
  });
});

describe('saved places', () => {
  it('stay hidden without places and appear after the first save with a name', async () => {
    mount();
    const section = page.$('.saved-places');
    expect(section.hidden).toBe(true);
    page.$<HTMLInputElement>('#placeName').value = ' البيت ';
    page.$('#saveLocation').click();
    await settled();
    expect(page.$('.city-location-status').textContent).toBe('تم حفظ المكان والمواقيت.');
    expect(section.hidden).toBe(false);
    const read = readSavedPlaces();
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['البيت']);
    expect(page.props.draft.city).toBe('البيت');
    expect(page.$<HTMLInputElement>('#placeName').value).toBe('');
    page.refresh();
    expect(page.$('.city-location-status').textContent).toBe('تم حفظ المكان والمواقيت.');
  });

  it('saving under a taken name stores nothing and says why', async () => {
    storePlaces([place('a', 'مكة')]);
    mount();
    const before = localStorage.getItem(savedPlacesKey);
    const config = page.props.config;
    page.$<HTMLInputElement>('#placeName').value = 'مكة';
    page.$('#saveLocation').click();
    await settled();
    expect(page.$('.city-location-status').textContent).toBe('الاسم ده موجود في أماكنك؛ اختار اسمًا مختلفًا.');
    expect(localStorage.getItem(savedPlacesKey)).toBe(before);
    expect(page.props.config).toBe(config);
    expect(page.$<HTMLButtonElement>('#saveLocation').disabled).toBe(false);
  });

  it('applying a place lays its five fields over the draft and leaves the rest', () => {
    storePlaces([place('a', 'مكة'), place('b', 'Home', { timeZone: 'Europe/London', latitude: 51.5, longitude: 0 })]);
    mount();
    page.props.setDraft({ ...page.props.draft, hanafi: true, offsets: { ...page.props.draft.offsets, isha: 3 } });
    choose('#savedPlaces', 'b');
    expect(page.props.draft).toMatchObject({
      city: 'Home',
      latitude: 51.5,
      longitude: 0,
      timeZone: 'Europe/London',
      method: 'ummalqura',
      hanafi: true,
    });
    expect(page.props.draft.offsets.isha).toBe(3);
    expect(page.$('#savedPlacesStatus').textContent).toBe('تم اختيار المكان للمراجعة؛ احفظ المكان والمواقيت لتطبيقه.');
    expect(page.$('.saved-place-actions').hidden).toBe(false);
    // Editing the zone afterwards no longer matches the place: it is deselected.
    page.type('input[data-field="timeZone"]', 'Europe/Dublin');
    expect(page.$<HTMLSelectElement>('#savedPlaces').value).toBe('');
    expect(page.$('.saved-place-actions').hidden).toBe(true);
  });

  it("renames: refuses another place's name in other letter case, accepts its own in other case", async () => {
    storePlaces([place('a', 'Home'), place('b', 'Work')]);
    mount();
    choose('#savedPlaces', 'b');
    page.$('#renamePlace').click();
    const input = page.$<HTMLInputElement>('#renamePlaceInput');
    expect(input.value).toBe('Work');
    expect(document.activeElement).toBe(input);
    input.value = 'HOME';
    page.$('#confirmRenamePlace').click();
    expect(page.$('#savedPlacesStatus').textContent).toBe('الاسم مستخدم لمكان آخر.');
    input.value = '   ';
    page.$('#confirmRenamePlace').click();
    expect(page.$('#savedPlacesStatus').textContent).toBe('اكتب اسمًا صالحًا.');
    input.value = ' WORK ';
    page.$('#confirmRenamePlace').click();
    await settled();
    const read = readSavedPlaces();
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['Home', 'WORK']);
    expect(page.$('.saved-place-rename').hidden).toBe(true);
    expect(page.$<HTMLSelectElement>('#savedPlaces').value).toBe('b');
    expect(page.props.draft.city).toBe('WORK');
  });

  it('deleting the selected place leaves the draft and the settings as they were', async () => {
    storePlaces([place('a', 'مكة'), place('b', 'Home')]);
    mount();
    choose('#savedPlaces', 'a');
    const draft = structuredClone(page.props.draft);
    page.$('#removePlace').click();
    expect(page.$('.saved-place-remove').hidden).toBe(false);
    page.$('#confirmRemovePlace').click();
    await settled();
    const read = readSavedPlaces();
    expect(read.ok && read.value.map((p) => p.id)).toEqual(['b']);
    expect(page.props.draft).toEqual(draft);
    expect(page.$('#savedPlacesStatus').textContent).toBe('اتحذف من أماكني؛ المكان الحالي وسجل الصلاة زي ما هم.');
    expect([...page.$<HTMLSelectElement>('#savedPlaces').options].map((o) => o.value)).toEqual(['', 'b']);
  });

  it('an unreadable list is reported and left as stored', () => {
    localStorage.setItem(savedPlacesKey, '[{"id":"x"}]');
    mount();
    expect(page.$('.saved-places').hidden).toBe(false);
    expect(page.$<HTMLSelectElement>('#savedPlaces').disabled).toBe(true);
    expect(page.$('#savedPlacesStatus').textContent).toBe('تعذر قراءة أماكنك المحفوظة؛ لم نغيّرها.');
    expect(localStorage.getItem(savedPlacesKey)).toBe('[{"id":"x"}]');
    expect(page.root.querySelector('.saved-places > button')?.hasAttribute('hidden')).toBe(true);
  });

  it('the valid places of an unreadable list can be brought back; its text is kept apart', async () => {
    const stored = JSON.stringify([{ id: 'x' }, place('a', 'مكة')]);
    localStorage.setItem(savedPlacesKey, stored);
    mount();
    const recover = [...page.root.querySelectorAll<HTMLButtonElement>('.saved-places button')].find(
      (b) => b.textContent === 'استعادة أماكني السابقة',
    );
    expect(recover?.hidden).toBe(false);
    recover?.click();
    await settled();
    const read = readSavedPlaces();
    expect(read.ok && read.value.map((p) => p.name)).toEqual(['مكة']);
    expect(JSON.parse(localStorage.getItem('salvek.unreadableSavedPlaces') ?? 'null')).toEqual([stored]);
    expect(page.$<HTMLSelectElement>('#savedPlaces').disabled).toBe(false);
    expect(page.$('#savedPlacesStatus').textContent).toBe('استعدنا أماكنك المحفوظة سابقًا.');
    expect(recover?.hidden).toBe(true);
  });
});

describe('a change of the saved places in the desktop application', () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge('main');
  });
  afterEach(() => removeFakeBridge());

  const shownList = () => [...page.$<HTMLSelectElement>('#savedPlaces').options].map((o) => o.textContent);
  const recoverButton = () =>
    [...page.root.querySelectorAll<HTMLButtonElement>('.saved-places button')].find(
      (b) => b.textContent === 'استعادة أماكني السابقة',
    )!;
  // Each change: the stored text before it, the clicks, its failure text and what shows it done.
  const changes: [string, string, () => void, string, () => boolean][] = [
    [
      'a rename',
      JSON.stringify([place('a', 'مكة'), place('b', 'Home')]),
      () => {
        choose('#savedPlaces', 'b');
        page.$('#renamePlace').click();
        page.$<HTMLInputElement>('#renamePlaceInput').value = 'Office';
        page.$('#confirmRenamePlace').click();
      },
      'تعذر حفظ المكان؛ حاول مجددًا.',
      () => page.props.draft.city === 'Office' && shownList().includes('Office'),
    ],
    [
      'a removal',
      JSON.stringify([place('a', 'مكة'), place('b', 'Home')]),
      () => {
        choose('#savedPlaces', 'a');
        page.$('#removePlace').click();
        page.$('#confirmRemovePlace').click();
      },
      'تعذر حذف المكان.',
      () => page.$('#savedPlacesStatus').textContent === 'اتحذف من أماكني؛ المكان الحالي وسجل الصلاة زي ما هم.',
    ],
    [
      'bringing places back',
      JSON.stringify([{ id: 'x' }, place('a', 'مكة')]),
      () => recoverButton().click(),
      'تعذر حفظ المكان؛ حاول مجددًا.',
      () => page.$('#savedPlacesStatus').textContent === 'استعدنا أماكنك المحفوظة سابقًا.',
    ],
  ];

  it.each(changes)('%s the host cannot keep is refused with its own text and leaves the list', async (...change) => {
    const [, stored, run, failure, done] = change;
    localStorage.setItem(savedPlacesKey, stored);
    bridge.replies.set('keep_stored_value', () => {
      throw new Error('the kept copy could not be written: Read-only file system');
    });
    mount();
    run();
    await settled();
    expect(page.$('#savedPlacesStatus').textContent).toBe(failure);
    expect(done()).toBe(false);
    expect(localStorage.getItem(savedPlacesKey), 'the page shows what the host holds').toBe(stored);
  });

  it.each(changes)('%s is announced only once the host has kept it', async (...change) => {
    const [, stored, run, , done] = change;
    localStorage.setItem(savedPlacesKey, stored);
    const keeps = holdKeeps(bridge, false);
    const keep = async () => {
      while (keeps.answer()) await settled();
    };
    mount();
    run();
    await settled();
    expect(done(), 'not while the host keeps it').toBe(false);
    await keep();
    expect(done()).toBe(true);
    expect(localStorage.getItem(savedPlacesKey)).not.toBe(stored);
  });
});

describe('the place review', () => {
  it("shows the place, its method and today's five adhan times", () => {
    mount();
    expect(page.$('#cityLocationSummary').textContent).toBe('الإسماعيلية');
    expect(page.$('#cityLocationSummary').title).toBe('Africa/Cairo');
    expect(page.$('#cityLocationMethod').textContent).toBe('طريقة الحساب: الهيئة المصرية العامة للمساحة');
    const chips = [...page.root.querySelectorAll('#cityLocationTimes > *')].map((c) => c.textContent);
    expect(chips).toHaveLength(5);
    expect(chips[0]).toMatch(/^الفجر \u2068\d{1,2}:\d\d صباحًا\u2069$/);
    expect(chips[4]).toMatch(/^العشاء \u2068\d{1,2}:\d\d مساءً\u2069$/);
  });

  it('an invalid draft says so and cannot be stored', () => {
    mount();
    page.type('input[data-field="timeZone"]', 'Nowhere/Land');
    expect(page.$('#cityLocationTimes').textContent).toBe('راجع بيانات المكان والإعدادات قبل عرض المواقيت.');
    expect(page.$<HTMLButtonElement>('#saveLocation').disabled).toBe(true);
  });

  it("without the root's place save the button is not offered", () => {
    page = mountSettings({ config: copyOfDefaultConfig() });
    expect(page.$('#saveLocation').hidden).toBe(true);
  });
});
