import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultConfig } from '../../prayer/config/model';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import {
  downloadReportText,
  jsonFileText,
  MAX_SETTINGS_FILE_BYTES,
  restoreSettingsFile,
  SETTINGS_FILE_MISSING_TEXT,
  SETTINGS_FILE_UNREADABLE_TEXT,
} from './files';

const INVALID = 'ملف الإعدادات غير صالح.';
const SIZE = 'اختر ملف إعدادات غير فارغ لا يتجاوز ٢٥٦ كيلوبايت.';
const settings = () => structuredClone(defaultConfig) as unknown as Record<string, unknown>;
const file = (content: string | Uint8Array<ArrayBuffer>) => new Blob([content]);
const json = (value: unknown) => file(JSON.stringify(value));

// A chosen file whose bytes the engine cannot read, failing as the engine's file reader does.
const unreadable = (name: string) =>
  Object.assign(json(settings()), { arrayBuffer: () => Promise.reject(new DOMException('read failed', name)) });

// A value `levels` levels below the member that holds it.
function nested(levels: number): unknown {
  let value: unknown = 1;
  for (let i = 0; i < levels; i += 1) value = [value];
  return value;
}

// A valid settings file padded with spaces to exactly `bytes` bytes.
function padded(bytes: number): Blob {
  const text = JSON.stringify(settings());
  return file(text + ' '.repeat(bytes - new TextEncoder().encode(text).length));
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('importing a settings file', () => {
  it.each<[string, () => Blob, string]>([
    ['an empty file', () => file(''), SIZE],
    ['a file one byte over 256 KiB', () => padded(MAX_SETTINGS_FILE_BYTES + 1), SIZE],
    ['bytes that are not UTF-8', () => file(new Uint8Array([0x7b, 0xff, 0xfe, 0x7d])), INVALID],
    ['text that is not JSON', () => file('{"version": 1,'), INVALID],
    ['a JSON list', () => json([settings()]), INVALID],
    ['the JSON text null', () => file('null'), INVALID],
    ['a number', () => file('42'), INVALID],
    ['a value 13 levels below the top', () => json({ ...settings(), extra: nested(12) }), INVALID],
    [
      'a member named __proto__',
      () => file(JSON.stringify(settings()).replace(/^\{/, '{"__proto__":{"x":1},')),
      INVALID,
    ],
    ['a member named prototype', () => json({ ...settings(), prototype: 1 }), INVALID],
    ['"constructor" deep inside a list', () => json({ ...settings(), extra: [{ a: [{ constructor: 1 }] }] }), INVALID],
    ['settings the model refuses', () => json({ ...settings(), latitude: 95 }), INVALID],
    ['an object that is no configuration', () => json({ hello: 'world' }), INVALID],
    // The engine reads a chosen file only now: it may have gone since, or be closed to the program.
    ['a file gone since it was chosen', () => unreadable('NotFoundError'), SETTINGS_FILE_MISSING_TEXT],
    ['a file the system will not let us read', () => unreadable('NotReadableError'), SETTINGS_FILE_UNREADABLE_TEXT],
  ])('refuses %s', async (_name, make, text) => {
    expect(await restoreSettingsFile(make())).toEqual({ ok: false, message: text });
  });

  it.each<[string, () => Blob]>([
    ['a file of exactly 256 KiB', () => padded(MAX_SETTINGS_FILE_BYTES)],
    ['a value 12 levels below the top', () => json({ ...settings(), extra: nested(11) })],
    ['a file with a byte-order mark', () => file(`\uFEFF${JSON.stringify(settings())}`)],
  ])('accepts %s', async (_name, make) => {
    const outcome = await restoreSettingsFile(make());
    expect(outcome.ok).toBe(true);
  });

  it('keeps unknown fields and applies the strict preset', async () => {
    const outcome = await restoreSettingsFile(
      json({
        ...settings(),
        city: 'مدينة الاختبار',
        notificationStyle: 'legacy',
        strictMode: false,
        futureField: { a: 1 },
      }),
    );
    expect(outcome.ok && outcome.config).toMatchObject({
      city: 'مدينة الاختبار',
      futureField: { a: 1 },
      notificationStyle: 'strict',
      strictMode: true,
    });
  });

  it('writes nothing to storage, not even the archive of a legacy configuration', async () => {
    const storage = new MemoryStorage();
    vi.stubGlobal('localStorage', storage);
    const outcome = await restoreSettingsFile(json({ ...settings(), notificationStyle: 'legacy' }));
    expect(outcome.ok).toBe(true);
    expect(storage.writes).toBe(0);
  });
});

describe('the exported text', () => {
  it("is two-space JSON in the value's key order with no final line break", () => {
    expect(jsonFileText({ b: 1, a: { c: [1, 2] } })).toBe(
      '{\n  "b": 1,\n  "a": {\n    "c": [\n      1,\n      2\n    ]\n  }\n}',
    );
  });
});

describe('the report of a saved or failed download', () => {
  it.each([
    [{ fileName: 'a.json', path: '/home/u/Downloads/a.json' }, 'حُفظ الملف في مجلد التنزيلات: /home/u/Downloads/a.json'],
    [
      { fileName: 'a.json', error: 'Could not save the file: full' },
      'تعذر حفظ الملف في مجلد التنزيلات. السبب: القرص اللي عليه مجلد التنزيلات ممتلئ. فضّي مساحة على القرص، ثم صدّر مرة تانية.',
    ],
    [
      { fileName: 'a.json', error: 'Could not save the file: read-only' },
      'تعذر حفظ الملف في مجلد التنزيلات. السبب: مجلد التنزيلات للقراءة فقط ولا يقبل ملفات جديدة. اسمح بالكتابة فيه أو غيّر مجلد التنزيلات من إعدادات سطح المكتب، ثم صدّر مرة تانية.',
    ],
    [{ fileName: 'a.json', error: 'the download did not complete' }, 'تعذر حفظ الملف في مجلد التنزيلات.'],
    [null, 'تعذر حفظ الملف في مجلد التنزيلات.'],
  ])('%j', (payload, shown) => {
    expect(downloadReportText(payload)).toBe(shown);
  });
});
