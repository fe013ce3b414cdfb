// @vitest-environment jsdom
// The calendar export card on the settings page: preview, refusals, the export through a stand-in host,
// the export id and the failure message.
import { afterEach, beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import {
  installFakeBridge,
  HostRefusal,
  removeFakeBridge,
  type FakeBridge,
} from '../../frame/test-support/bridge.fake';
import { EXPORT_ID_KEY } from './save';
import { mountSettings, type SettingsHarness } from '../test-support/harness';

// The harness's clock: 2026-01-15 09:00 UTC, 11:00 in Cairo, after fajr and before dhuhr.
let page: SettingsHarness;
let bridge: FakeBridge;

const $ = <T extends HTMLElement>(id: string) => page.$<T>(`#${id}`);
const text = (id: string) => $(id).textContent ?? '';

function change(id: string, value: string | boolean) {
  const control = $<HTMLInputElement>(id);
  if (typeof value === 'boolean') control.checked = value;
  else control.value = value;
  // The days and the custom title follow every keystroke; the start date box, like the lists, its change.
  const typed = control.type === 'number' || (control.type === 'text' && id !== 'calendarStartDate');
  control.dispatchEvent(new Event(typed ? 'input' : 'change'));
}

function key(id: string, name: string, options: KeyboardEventInit = {}) {
  $(id).dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...options }));
}

async function exportNow(): Promise<void> {
  $<HTMLButtonElement>('exportPrayerCalendar').click();
  // The save awaits the host's reply; let it settle.
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge();
  bridge.replies.set('save_prayer_calendar', { folderOpened: true, path: '/home/u/Downloads/salvek-calendar.ics' });
  page = mountSettings();
});

afterEach(() => {
  page.dispose();
  removeFakeBridge();
});

describe('the calendar export card', () => {
  it('sits first on the data tab and starts from today, 7 days, every prayer', () => {
    const panel = $('settings-panel-4');
    expect(panel.firstElementChild?.id).toBe('settingsCalendarExport');
    expect($<HTMLInputElement>('calendarStartDate').value).toBe('2026-01-15');
    expect($<HTMLInputElement>('calendarStartDate').min).toBe('2026-01-15');
    expect($<HTMLInputElement>('calendarStartDate').max).toBe('2026-04-15');
    expect($<HTMLInputElement>('calendarDays').value).toBe('7');
    expect([...panel.querySelectorAll<HTMLInputElement>('.calendar-prayers input')].map((b) => b.checked)).toEqual(
      Array(5).fill(true),
    );
    expect($('calendarCustomTitleRow').hidden).toBe(true);
    expect(text('calendarSavedHint')).toBe('التصدير من الإعدادات المحفوظة، من غير سجل صلواتك أو إحداثيات مكانك.');
  });

  it('previews the period; today’s ended prayers are left out and said so', () => {
    const lines = text('calendarPreview').split('\n');
    // Fajr of the 15th is over: 7 × 5 − 1 blocks.
    expect(lines[0]).toBe('من ١٥ يناير ٢٠٢٦ إلى ٢١ يناير ٢٠٢٦ · ٣٤ موعد بحالة «مشغول».');
    expect(lines[1]).toMatch(/^أول موعد: صلاة الظهر — ١٥ يناير، من \u2068\d{1,2}:\d{2} (صباحًا|مساءً)\u2069 إلى /);
    expect(lines[2]).toBe('مواعيد النهارده اللي انتهت مش هتدخل في الملف.');
    change('calendarStartDate', '2026-01-16');
    expect(text('calendarPreview').split('\n')).toHaveLength(2);
    expect($<HTMLButtonElement>('exportPrayerCalendar').disabled).toBe(false);
  });

  it.each([
    [
      'no prayer ticked',
      () =>
        page.root.querySelectorAll<HTMLInputElement>('.calendar-prayers input').forEach((b) => {
          b.checked = false;
          b.dispatchEvent(new Event('change'));
        }),
      'اختار صلاة واحدة على الأقل.',
    ],
    ['91 days', () => change('calendarDays', '91'), 'اختار مدة من يوم إلى ٩٠ يومًا.'],
    ['an empty days box', () => change('calendarDays', ''), 'اختار مدة من يوم إلى ٩٠ يومًا.'],
    [
      'a start 91 days ahead',
      () => change('calendarStartDate', '2026-04-16'),
      'اختار بداية من النهارده وحتى ٩٠ يومًا قادمًا.',
    ],
    ['an empty custom title', () => change('calendarTitleMode', 'custom'), 'اكتب عنوانًا من ١ إلى ٨٠ حرفًا في سطر واحد.'],
  ])('refuses %s in the preview and disables the button', (_, act, message) => {
    act();
    expect(text('calendarPreview')).toBe(message);
    expect($<HTMLButtonElement>('exportPrayerCalendar').disabled).toBe(true);
  });

  it.each([
    ['today, up', '2026-01-15', 'ArrowUp', '2026-01-16'],
    ['tomorrow, down', '2026-01-16', 'ArrowDown', '2026-01-15'],
    ['today, down: the first choosable date', '2026-01-15', 'ArrowDown', '2026-01-15'],
    ['the last choosable date, up', '2026-04-15', 'ArrowUp', '2026-04-15'],
    ['across a month', '2026-01-31', 'ArrowUp', '2026-02-01'],
    ['no date, up: today', 'غدًا', 'ArrowUp', '2026-01-15'],
    ['a date out of range, down: today', '2026-05-01', 'ArrowDown', '2026-01-15'],
  ])('steps the start date box by the keyboard from %s', (_, from, name, to) => {
    change('calendarStartDate', from);
    key('calendarStartDate', name);
    expect($<HTMLInputElement>('calendarStartDate').value).toBe(to);
    // The preview follows the stepped date (a later start has no note on today's ended prayers).
    expect(text('calendarPreview').split('\n')).toHaveLength(to === '2026-01-15' ? 3 : 2);
  });

  it('leaves other keys and modified arrows to the box', () => {
    for (const [name, options] of [
      ['ArrowLeft', {}],
      ['ArrowUp', { shiftKey: true }],
      ['ArrowDown', { altKey: true }],
    ] as const) {
      key('calendarStartDate', name, options);
      expect($<HTMLInputElement>('calendarStartDate').value).toBe('2026-01-15');
    }
  });

  it('marks a start date box that holds no choosable date as invalid, and reads Arabic-Indic digits', () => {
    const box = $<HTMLInputElement>('calendarStartDate');
    expect(box.type).toBe('text');
    expect(box.getAttribute('aria-invalid')).toBeNull();
    for (const value of ['2026-02-30', '15/01/2026', '2026-01-14', '2026-04-16', '']) {
      change('calendarStartDate', value);
      expect([value, box.validity.valid, box.getAttribute('aria-invalid')]).toEqual([value, false, 'true']);
      expect(box.validationMessage).toBe('اختار بداية من النهارده وحتى ٩٠ يومًا قادمًا.');
      expect(text('calendarPreview')).toBe('اختار بداية من النهارده وحتى ٩٠ يومًا قادمًا.');
    }
    change('calendarStartDate', ' ٢٠٢٦-٠١-٢٠ ');
    expect([box.value, box.validity.valid, box.getAttribute('aria-invalid')]).toEqual(['2026-01-20', true, null]);
    expect(text('calendarPreview')).toMatch(/^من ٢٠ يناير ٢٠٢٦ إلى ٢٦ يناير ٢٠٢٦ · /);
  });

  it('shows the custom title row for the custom mode only', () => {
    change('calendarTitleMode', 'custom');
    expect($('calendarCustomTitleRow').hidden).toBe(false);
    change('calendarCustomTitle', 'وقت غير متاح');
    expect(text('calendarPreview')).toContain('أول موعد: وقت غير متاح — ');
    change('calendarTitleMode', 'busy');
    expect($('calendarCustomTitleRow').hidden).toBe(true);
    expect(text('calendarPreview')).toContain('أول موعد: Busy — ');
  });

  // The page's own storage asks the host about the disk a moment after a write and writes the user's keys
  // through to the host's copy, and the start-up card asks what the desktop shows: not this card's calls.
  const hostCalls = () =>
    bridge.calls.filter(
      (c) => c.name !== 'check_storage' && c.name !== 'keep_stored_value' && c.name !== 'startup_status',
    );

  it('asks to save first while the draft differs, and exports the saved settings only', async () => {
    page.props.setDraft({ ...page.props.draft, latitude: 21.4225, longitude: 39.8262 });
    expect(text('calendarSavedHint')).toBe('عندك تعديلات غير محفوظة؛ احفظ التفضيلات الأول لو عايزها تدخل في التصدير.');
    await exportNow();
    expect(hostCalls()).toHaveLength(1);
    const { content } = hostCalls()[0].args as { content: string };
    expect(content).toContain('X-WR-TIMEZONE:Africa/Cairo');
  });

  it('exports through the host, shows the path and keeps one export id', async () => {
    await exportNow();
    expect(hostCalls().map((c) => c.name)).toEqual(['save_prayer_calendar']);
    const args = hostCalls()[0].args as { startDate: string; endDate: string; content: string };
    expect(args.startDate).toBe('2026-01-15');
    expect(args.endDate).toBe('2026-01-21');
    expect(args.content.startsWith('BEGIN:VCALENDAR\r\n')).toBe(true);
    expect(text('calendarExportStatus')).toBe('حفظنا ملف فيه ٣٤ موعد، وفتحنا مكانه في التنزيلات.');
    expect($('calendarExportPath').hidden).toBe(false);
    expect(text('calendarExportPath')).toBe('/home/u/Downloads/salvek-calendar.ics');
    const id = localStorage.getItem(EXPORT_ID_KEY) as string;
    expect(id).toMatch(/^[0-9a-f-]{36}$/);
    expect(args.content.replace(/\r\n /g, '')).toContain(`UID:${id}-2026-01-15-dhuhr@calendar.salvek.invalid`);

    bridge.replies.set('save_prayer_calendar', { folderOpened: false, path: '' });
    await exportNow();
    expect(localStorage.getItem(EXPORT_ID_KEY)).toBe(id);
    expect(text('calendarExportStatus')).toBe(
      'حفظنا ملف فيه ٣٤ موعد، لكن تعذّر فتح المجلد تلقائيًا. مكان الملف ظاهر تحت.',
    );
    expect($('calendarExportPath').hidden).toBe(true);
    expect($<HTMLButtonElement>('exportPrayerCalendar').disabled).toBe(false);
  });

  it('replaces a stored export id that breaks the rule', async () => {
    localStorage.setItem(EXPORT_ID_KEY, 'not valid!');
    await exportNow();
    const id = localStorage.getItem(EXPORT_ID_KEY) as string;
    expect(id).not.toBe('not valid!');
    expect(text('calendarExportStatus')).toContain('حفظنا ملف فيه');
  });

  it('shows its own failure message for a host refusal, never the host’s text', async () => {
    bridge.replies.set('save_prayer_calendar', () => {
      throw new HostRefusal('Could not save calendar');
    });
    await exportNow();
    expect(text('calendarExportStatus')).toBe('تعذّر حفظ ملف التقويم. لم نغيّر إعداداتك؛ حاول مرة تانية.');
    expect($('calendarExportPath').hidden).toBe(true);
    expect($<HTMLButtonElement>('exportPrayerCalendar').disabled).toBe(false);
  });

  it('names the download folder and the reason when the host could not make or use it', async () => {
    bridge.replies.set('save_prayer_calendar', () => {
      throw new HostRefusal('Downloads folder is unavailable: /home/u/My: Files/تنزيلات: Permission denied');
    });
    await exportNow();
    expect(text('calendarExportStatus')).toBe(
      'تعذّر استخدام مجلد التنزيلات \u2068/home/u/My: Files/تنزيلات\u2069 أو إنشاؤه: \u2068Permission denied\u2069.',
    );
    expect($('calendarExportPath').hidden).toBe(true);
  });

  it.each([
    [
      'Could not save calendar: read-only',
      'تعذّر حفظ ملف التقويم. السبب: مجلد التنزيلات للقراءة فقط ولا يقبل ملفات جديدة. لم نغيّر إعداداتك؛ اسمح بالكتابة فيه أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.',
    ],
    [
      'Could not save calendar: full',
      'تعذّر حفظ ملف التقويم. السبب: القرص اللي عليه مجلد التنزيلات ممتلئ. لم نغيّر إعداداتك؛ فضّي مساحة على القرص، ثم صدّر مرة تانية.',
    ],
    [
      'Downloads folder is unavailable: not a folder',
      'تعذّر حفظ ملف التقويم. السبب: مكان مجلد التنزيلات فيه ملف وليس مجلدًا. لم نغيّر إعداداتك؛ انقل الملف ده أو غيّر اسمه، ثم صدّر مرة تانية.',
    ],
    [
      'Downloads folder is unavailable: missing',
      'تعذّر حفظ ملف التقويم. السبب: مجلد التنزيلات غير موجود. لم نغيّر إعداداتك؛ أنشئ المجلد أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.',
    ],
    [
      'Downloads folder is unavailable: /home/u/Downloads: not a folder',
      'تعذّر استخدام مجلد التنزيلات \u2068/home/u/Downloads\u2069 أو إنشاؤه. السبب: مكان مجلد التنزيلات فيه ملف وليس مجلدًا. انقل الملف ده أو غيّر اسمه، ثم صدّر مرة تانية.',
    ],
    // A cause the pages do not know is no cause: the general line stands.
    ['Could not save calendar: on fire', 'تعذّر حفظ ملف التقويم. لم نغيّر إعداداتك؛ حاول مرة تانية.'],
  ])('names the cause the host gives (%s) and what to do', async (hostText, shown) => {
    bridge.replies.set('save_prayer_calendar', () => {
      throw new HostRefusal(hostText);
    });
    await exportNow();
    expect(text('calendarExportStatus')).toBe(shown);
    expect($('calendarExportPath').hidden).toBe(true);
  });

  it('downloads in a plain browser, without a number suffix', async () => {
    removeFakeBridge();
    const clicked: string[] = [];
    const original = {
      create: URL.createObjectURL,
      revoke: URL.revokeObjectURL,
      click: HTMLAnchorElement.prototype.click,
    };
    URL.createObjectURL = () => 'blob:calendar';
    URL.revokeObjectURL = () => undefined;
    HTMLAnchorElement.prototype.click = function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    };
    onTestFinished(() => {
      URL.createObjectURL = original.create;
      URL.revokeObjectURL = original.revoke;
      HTMLAnchorElement.prototype.click = original.click;
    });
    await exportNow();
    expect(clicked).toEqual(['salvek-calendar-2026-01-15-to-2026-01-21.ics']);
    expect(text('calendarExportStatus')).toBe('تم تجهيز ٣٤ موعد. هتلاقي الملف في تنزيلات المتصفح.');
    expect(page.root.querySelector('a[download]')).toBeNull();
  });
});
