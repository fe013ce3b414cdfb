// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { copyOfDefaultConfig, prayerIds, type AppConfig } from '../../prayer/config/model';
import { validateConfig } from '../../prayer/config/validate';
import { buildDayPlans } from '../../prayer/plans';
import { formatTimeOfDay } from '../../prayer/texts';
import { mountSettings, type SettingsHarness } from '../test-support/harness';
import { reassignMosque } from './mosques';

let page: SettingsHarness;

beforeEach(() => sessionStorage.clear());
afterEach(() => page?.dispose());

function twoMosques(): AppConfig {
  const config = copyOfDefaultConfig();
  config.useCustomMosques = true;
  config.mosques.push({ ...config.mosques[0], id: 'near', name: 'مسجد الحي', travel: 7, prepare: 4 });
  config.mosqueByPrayer = { fajr: 'near', dhuhr: 'near', asr: 'main', maghrib: 'main', isha: 'main' };
  return config;
}

function mount(draft: AppConfig = copyOfDefaultConfig()) {
  page = mountSettings({ draft, config: copyOfDefaultConfig() });
  return page;
}

const draft = () => page.props.draft;
const click = (selector: string) => page.$<HTMLButtonElement>(selector).click();
const blockOf = (id: string) =>
  page.$(`input[data-mosque="${id}"][data-property="name"]`).closest('.editable-mosque') as HTMLElement;
/** Not hidden by the card itself (the panels of the tabs not open are hidden too). */
const shown = (element: Element | null) => {
  for (let node = element as HTMLElement | null; node && !node.classList.contains('settings-tab-panel');) {
    if (node.hidden) return false;
    node = node.parentElement;
  }
  return !!element;
};

describe('reassignMosque', () => {
  it('moves the prayers and removes or keeps the mosque', () => {
    const config = twoMosques();
    const removed = reassignMosque(config, 'near', 'main', true);
    expect(removed.mosques.map((m) => m.id)).toEqual(['main']);
    expect(Object.values(removed.mosqueByPrayer)).toEqual(prayerIds.map(() => 'main'));
    const kept = reassignMosque(config, 'near', 'main', false);
    expect(kept.mosques.map((m) => m.id)).toEqual(['main', 'near']);
    expect(kept.mosqueByPrayer.fajr).toBe('main');
    expect(config.mosqueByPrayer.fajr).toBe('near');
  });

  it.each([
    ['an unknown mosque', 'gone', 'main', true, 'Unknown mosque'],
    ['an empty replacement', 'near', '', true, 'Choose a replacement'],
    ['the mosque itself', 'near', 'near', false, 'Choose a replacement'],
    ['a replacement not in the list', 'near', 'gone', true, 'Choose a replacement'],
  ])('refuses %s', (_name, id, replacement, remove, message) => {
    const config = twoMosques();
    const before = JSON.stringify(config);
    expect(() => reassignMosque(config, id, replacement, remove)).toThrow(message);
    expect(JSON.stringify(config)).toBe(before);
  });

  it('refuses removing the only mosque, and lets an unused mosque go without a replacement', () => {
    expect(() => reassignMosque(copyOfDefaultConfig(), 'main', '', true)).toThrow('Keep at least one mosque');
    const config = twoMosques();
    config.mosqueByPrayer = { fajr: 'main', dhuhr: 'main', asr: 'main', maghrib: 'main', isha: 'main' };
    expect(reassignMosque(config, 'near', '', true).mosques).toHaveLength(1);
  });
});

describe('method, madhab and offsets', () => {
  it('writes the method, the madhab and clamped offsets into the draft', () => {
    mount();
    const select = page.$<HTMLSelectElement>('.location-calculation-select');
    expect([...select.options].map((o) => o.value)).toEqual([
      'diyanet',
      'mwl',
      'isna',
      'ummalqura',
      'egyptian',
      'karachi',
      'jakim',
      'kemenag',
      'moonsighting',
    ]);
    expect(select.options[3].textContent).toBe('أم القرى — مكة المكرمة');
    select.value = 'mwl';
    select.dispatchEvent(new Event('input', { bubbles: true }));
    expect(draft().method).toBe('mwl');

    const hanafi = page.$<HTMLInputElement>('input[name="settingsMadhab"][value="hanafi"]');
    hanafi.checked = true;
    hanafi.dispatchEvent(new Event('change', { bubbles: true }));
    expect(draft().hanafi).toBe(true);

    const cell = (prayer: string, step: '-1' | '1') =>
      page.$(`#val-${prayer}`).parentElement!.querySelector<HTMLButtonElement>(`[data-step="${step}"]`)!;
    for (let i = 0; i < 32; i++) cell('fajr', '1').click();
    for (let i = 0; i < 31; i++) cell('isha', '-1').click();
    cell('asr', '-1').click();
    expect(draft().offsets).toEqual({ fajr: 30, dhuhr: 0, asr: -1, maghrib: 0, isha: -30 });
    expect([page.$('#val-fajr').textContent, page.$('#val-asr').textContent]).toEqual(['30', '-1']);
  });

  it('checks the hanafi choice exactly when the draft says so', () => {
    const config = copyOfDefaultConfig();
    config.hanafi = true;
    mount(config);
    const checked = () => page.$<HTMLInputElement>('input[name="settingsMadhab"]:checked').value;
    expect(checked()).toBe('hanafi');
    page.props.setDraft({ ...draft(), hanafi: false });
    expect(checked()).toBe('standard');
  });
});

describe('the timing card', () => {
  it('turns a simple edit into an explicit simple journey and moves the return step', () => {
    mount();
    expect(page.$('#simpleTimingSummary').textContent).toBe(
      'هننبّهك قبل الأذان بـ20 دقيقة: 15 لتقفيل الشغل و5 للتجهيز والوصول.',
    );
    page.type('#simpleTravelMinutes', '10');
    expect(draft().useCustomMosques).toBe(false);
    expect(draft().simpleJourney).toEqual({ prepare: 2, travel: 10 });
    expect(page.$('#simpleTimingSummary').textContent).toBe(
      'هننبّهك قبل الأذان بـ27 دقيقة: 15 لتقفيل الشغل و12 للتجهيز والوصول.',
    );

    const config = validateConfig(draft())!;
    const plan = buildDayPlans(page.props.now, config).find((p) => p.estimatedIqamahAt > page.props.now)!;
    const steps = [...page.root.querySelectorAll('.settings-compact-route li')].map((li) =>
      [...li.children].map((c) => c.textContent),
    );
    const time = (at: number) => formatTimeOfDay(at, config);
    expect(page.$('#compactRouteTitle').textContent).toBe('معاينة مسار الظهر');
    expect(steps).toEqual([
      // Minute counts in the notes take Arabic-Indic digits; the times stay in 0 to 9.
      ['تقفيل الشغل', time(plan.windDownAt), '١٥ دقيقة'],
      ['التجهيز', time(plan.stopWorkAt), '٢ دقيقة'],
      ['الذهاب', time(plan.leaveHomeAt), '١٠ دقيقة'],
      ['الصلاة', time(plan.adhanAt), ''],
      ['العودة', time(plan.availableAgainAt - 10 * 60_000), `١٠ دقيقة · متاح مجددًا ${time(plan.availableAgainAt)}`],
    ]);
  });

  it('marks a figure out of range, blocks save and keeps the previews as they were', () => {
    mount();
    const before = page.$('.settings-compact-route').textContent;
    page.type('#simplePrepareMinutes', '121');
    expect(page.$('#simplePrepareMinutes').getAttribute('aria-invalid')).toBe('true');
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
    expect(page.$('#settingsSaveStatus').textContent).toBe('راجع الحقول المحددة قبل الحفظ.');
    expect(page.$('.settings-compact-route').textContent).toBe(before);
    page.type('input[data-field="lead"]', '');
    expect(page.$('#simpleTimingSummary').textContent).toBe('أدخل مدة صحيحة من صفر إلى ١٢٠ دقيقة.');
    expect(page.$('#settings-error-lead').textContent).toBe('أدخل قيمة من 0 إلى 120.');
  });

  it('presses the wind-down presets and marks the pressed one', () => {
    mount();
    const presets = [...page.root.querySelectorAll<HTMLButtonElement>('.settings-lead .settings-presets button')];
    expect(presets.map((b) => b.textContent)).toEqual(['10 دقيقة', '15 دقيقة', '20 دقيقة', 'مخصص']);
    const pressed = () => presets.filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent);
    expect(pressed()).toEqual(['15 دقيقة']);
    presets[2].click();
    expect(draft().lead).toBe(20);
    expect(pressed()).toEqual(['20 دقيقة']);
    page.type('input[data-field="lead"]', '12');
    expect(pressed()).toEqual(['مخصص']);
  });

  it('keeps the simple figures across custom mode and leaves the mosques alone', () => {
    mount(twoMosques());
    const custom = page.$<HTMLInputElement>('#useCustomMosques');
    expect(custom.checked).toBe(true);
    expect(page.$('#simpleTimingSummary').textContent).toBe('إعدادات المسجد المخصص مفعّلة.');
    custom.checked = false;
    custom.dispatchEvent(new Event('change'));
    expect(draft().simpleJourney).toEqual({ prepare: 2, travel: 3 });
    expect(draft().mosques).toHaveLength(2);
    page.type('#simplePrepareMinutes', '6');
    custom.checked = true;
    custom.dispatchEvent(new Event('change'));
    expect(page.$<HTMLDetailsElement>('#settingsAdvancedRoute').open).toBe(true);
    expect(page.root.querySelectorAll('.editable-mosque:not([hidden])')).toHaveLength(2);
    custom.checked = false;
    custom.dispatchEvent(new Event('change'));
    expect(draft().simpleJourney).toEqual({ prepare: 6, travel: 3 });
  });
});

describe('the mosque editor', () => {
  it('shows only the first mosque with its congregation and iqamah in simple mode', () => {
    mount();
    const block = blockOf('main');
    const visible = [...block.querySelectorAll<HTMLInputElement>('input[data-property]')]
      .filter((box) => shown(box) && !box.disabled)
      .map((box) => box.getAttribute('data-prayer') ?? box.getAttribute('data-property'));
    expect(visible).toEqual(['congregation', ...prayerIds]);
    expect(shown(page.$('#addMosque'))).toBe(false);
    expect(shown(block.querySelector('.mosque-actions'))).toBe(false);
    expect(page.$('#settingsMosqueEditor h2').textContent).toBe('تقديرات الإقامة ومدة الجماعة');
  });

  it('with one custom mosque: no assignments, both actions disabled with their tooltip, add enabled', () => {
    const config = copyOfDefaultConfig();
    config.useCustomMosques = true;
    mount(config);
    expect(shown(page.$('#mosqueAssignments'))).toBe(false);
    const remove = blockOf('main').querySelector<HTMLButtonElement>('[data-action="delete"]')!;
    expect(remove.disabled).toBe(true);
    expect(remove.title).toBe('احتفظ بمسجد واحد على الأقل؛ أضف بديلًا أولًا.');
    expect(page.$<HTMLButtonElement>('#addMosque').disabled).toBe(false);
    expect(page.$('#settingsMosqueEditor h2').textContent).toBe('تخصيص المساجد ومدد الصلاة');
    expect(blockOf('main').querySelector('.mosque-total-duration')!.textContent).toBe('الاستعداد والوصول: ٥ دقيقة.');
  });

  it('adds mosques up to twenty, each a copy of the default named "مسجد جديد"', () => {
    const config = copyOfDefaultConfig();
    config.useCustomMosques = true;
    for (let i = 2; i <= 18; i++) config.mosques.push({ ...config.mosques[0], id: `m${i}`, name: `م${i}` });
    mount(config);
    for (let i = 0; i < 4; i++) click('#addMosque');
    expect(draft().mosques).toHaveLength(20);
    expect(page.$<HTMLButtonElement>('#addMosque').disabled).toBe(true);
    const added = draft().mosques[18];
    expect(added).toMatchObject({ name: 'مسجد جديد', travel: 3, prepare: 2, returnMinutes: 3, congregation: 15 });
    expect(added.iqamah).toEqual({ fajr: 15, dhuhr: 15, asr: 15, maghrib: 5, isha: 15 });
    expect(added.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(draft().mosques[19].id).not.toBe(added.id);
    expect(page.root.querySelectorAll('#mosqueAssignments select')).toHaveLength(5);
    expect(page.root.querySelectorAll('#mosqueAssignments select')[0].children).toHaveLength(20);
  });

  it('deletes a used mosque through the chooser, and stops using one that stays', () => {
    mount(twoMosques());
    const near = blockOf('near');
    expect(near.querySelector('.mosque-usage')!.textContent).toBe('مستخدم في ٢ صلوات');
    near.querySelector<HTMLButtonElement>('[data-action="stop-using"]')!.click();
    const chooser = near.querySelector<HTMLElement>('.mosque-replacement')!;
    expect(chooser.hidden).toBe(false);
    const choice = chooser.querySelector('select')!;
    expect([...choice.options].map((o) => o.textContent)).toEqual(['اختر المسجد البديل', 'المسجد الافتراضي']);
    const confirm = [...chooser.querySelectorAll('button')].find((b) => b.textContent === 'تأكيد')!;
    expect(confirm.disabled).toBe(true);
    choice.value = 'main';
    choice.dispatchEvent(new Event('change'));
    confirm.click();
    expect(draft().mosques).toHaveLength(2);
    expect(draft().mosqueByPrayer.fajr).toBe('main');
    expect(near.querySelector('.mosque-usage')!.textContent).toBe('غير مستخدم حاليًا');
    expect(near.querySelector<HTMLElement>('[data-action="stop-using"]')!.hidden).toBe(true);

    // Unused now: delete removes it at once.
    near.querySelector<HTMLButtonElement>('[data-action="delete"]')!.click();
    expect(draft().mosques.map((m) => m.id)).toEqual(['main']);

    page.dispose();
    mount(twoMosques());
    blockOf('near').querySelector<HTMLButtonElement>('[data-action="delete"]')!.click();
    const select = blockOf('near').querySelector<HTMLSelectElement>('.mosque-replacement select')!;
    select.value = 'main';
    select.dispatchEvent(new Event('change'));
    [...blockOf('near').querySelectorAll('button')].find((b) => b.textContent === 'تأكيد')!.click();
    expect(draft().mosques.map((m) => m.id)).toEqual(['main']);
    expect(Object.values(draft().mosqueByPrayer)).toEqual(prayerIds.map(() => 'main'));
  });

  it('splits a total journey on its first edit and keeps the focus through value edits', () => {
    const config = twoMosques();
    config.mosques[1] = { ...config.mosques[1], prepare: 2, travel: 3, journeyMinutes: 30 };
    mount(config);
    const box = (property: string) =>
      page.$<HTMLInputElement>(`input[data-mosque="near"][data-property="${property}"]`);
    expect([box('prepare').value, box('travel').value]).toEqual(['12', '18']);
    box('travel').focus();
    page.type('input[data-mosque="near"][data-property="travel"]', '20');
    const near = draft().mosques[1];
    expect([near.prepare, near.travel, 'journeyMinutes' in near]).toEqual([12, 20, false]);
    expect(document.activeElement).toBe(box('travel'));
    page.type('input[data-mosque="near"][data-property="name"]', 'مسجد النور');
    expect(document.activeElement).toBe(box('travel'));
    expect(page.root.querySelector('#mosqueAssignments select option[value="near"]')!.textContent).toBe('مسجد النور');

    const select = page.root.querySelector<HTMLSelectElement>('#mosqueAssignments select[data-assignment="isha"]')!;
    select.value = 'near';
    select.dispatchEvent(new Event('change'));
    expect(draft().mosqueByPrayer.isha).toBe('near');
  });

  it('shows a mosque figure out of range under its box and blocks save', () => {
    mount(twoMosques());
    page.type('input[data-mosque="near"][data-property="iqamah"][data-prayer="asr"]', '95');
    expect(page.$('#settings-error-near-iqamah-asr').textContent).toBe('أدخل قيمة من 0 إلى 90.');
    expect(page.$<HTMLButtonElement>('#btn-save').disabled).toBe(true);
    const slider = blockOf('near').querySelector<HTMLInputElement>('input[type="range"]')!;
    expect(slider.getAttribute('aria-label')).toBe('الوضوء والاستعداد بالدقائق بالسحب');
    slider.value = '9';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
    expect(draft().mosques[1].prepare).toBe(9);
  });
});
