import { describe, expect, it } from 'vitest';
import { LEGACY_ARCHIVE_KEY, migrateConfig } from './migrate';
import { copyOfDefaultConfig, defaultConfig, notificationStylePreset, prayerIds } from './model';
import {
  CONFIG_KEY,
  configWrites,
  loadStartupConfig,
  readStoredConfig,
  settingsFromFile,
  storeLaunchAtLogin,
  writeConfig,
} from './storage';
import { arabicPrayerNames, CONFIG_WRITE_FAILED_TEXT, STORED_CONFIG_REFUSED_TEXT } from './texts';
import { validateConfig } from './validate';
import { MemoryStorage } from '../../frame/test-support/memoryStorage';
import { readSetAside, REFUSED_CONFIG_BACKUP_KEY } from '../stored';

type Json = Record<string, any>;

const base = (): Json => copyOfDefaultConfig() as unknown as Json;

function mosque(id: string, extra: Json = {}): Json {
  return { ...base().mosques[0], id, name: `مسجد ${id}`, ...extra };
}

function withMosques(count: number): Json {
  const config = base();
  config.mosques = Array.from({ length: count }, (_, i) => mosque(i === 0 ? 'main' : `m${i}`));
  return config;
}

// Each case changes a copy of the default; the whole configuration is then accepted or refused.
const cases: Array<[string, (c: Json) => void, boolean]> = [
  ['the default', () => {}, true],
  ['daily limit 0', (c) => (c.strictFinalDailyLimit = 0), true],
  ['daily limit 10', (c) => (c.strictFinalDailyLimit = 10), true],
  ['daily limit 11', (c) => (c.strictFinalDailyLimit = 11), false],
  ['daily limit 2.5', (c) => (c.strictFinalDailyLimit = 2.5), false],
  ['daily limit as text', (c) => (c.strictFinalDailyLimit = '4'), false],
  ['daily limit absent', (c) => delete c.strictFinalDailyLimit, true],
  ['unlock minutes 1', (c) => (c.strictFinalMinutes = 1), true],
  ['unlock minutes 5', (c) => ((c.strictFinalMinutes = 5), (c.strictFinalMethod = 'word')), true],
  ['unlock minutes 0', (c) => (c.strictFinalMinutes = 0), false],
  ['unlock minutes 6', (c) => (c.strictFinalMinutes = 6), false],
  ['unlock minutes 1.5', (c) => (c.strictFinalMinutes = 1.5), false],
  ['unlock method unknown', (c) => (c.strictFinalMethod = 'math'), false],
  ['snooze 1', (c) => (c.snooze = 1), true],
  ['snooze 2.5', (c) => (c.snooze = 2.5), true],
  ['snooze 10', (c) => (c.snooze = 10), true],
  ['snooze 0', (c) => (c.snooze = 0), false],
  ['snooze 10.01', (c) => (c.snooze = 10.01), false],
  ['max snoozes 0', (c) => (c.maxSnoozes = 0), true],
  ['max snoozes 10', (c) => (c.maxSnoozes = 10), true],
  ['max snoozes 11', (c) => (c.maxSnoozes = 11), false],
  ['latitude 89', (c) => (c.latitude = 89), true],
  ['latitude -89', (c) => (c.latitude = -89), true],
  ['latitude 89.5', (c) => (c.latitude = 89.5), false],
  ['latitude -89.01', (c) => (c.latitude = -89.01), false],
  ['latitude NaN', (c) => (c.latitude = Number.NaN), false],
  ['latitude as text', (c) => (c.latitude = '30.5'), false],
  ['longitude -180', (c) => (c.longitude = -180), true],
  ['longitude 180', (c) => (c.longitude = 180), true],
  ['longitude 180.5', (c) => (c.longitude = 180.5), false],
  ['lead 0.5', (c) => (c.lead = 0.5), true],
  ['lead 120', (c) => (c.lead = 120), true],
  ['lead 120.5', (c) => (c.lead = 120.5), false],
  ['wind-down -1', (c) => (c.windDown = -1), false],
  ['early 121', (c) => (c.early = 121), false],
  ['offsets -30 and 30', (c) => ((c.offsets.fajr = -30), (c.offsets.isha = 30)), true],
  ['offset 30.5', (c) => (c.offsets.asr = 30.5), false],
  ['offset -31', (c) => (c.offsets.maghrib = -31), false],
  ['an offset missing', (c) => delete c.offsets.isha, false],
  ['an offset null', (c) => (c.offsets.dhuhr = null), false],
  ['offsets missing', (c) => delete c.offsets, false],
  ['journey minutes 240', (c) => (c.mosques[0].journeyMinutes = 240), true],
  ['journey minutes 241', (c) => (c.mosques[0].journeyMinutes = 241), false],
  ['travel 120', (c) => (c.mosques[0].travel = 120), true],
  ['return minutes 120.1', (c) => (c.mosques[0].returnMinutes = 120.1), false],
  ['congregation as text', (c) => (c.mosques[0].congregation = '15'), false],
  ['iqamah 90', (c) => (c.mosques[0].iqamah.fajr = 90), true],
  ['iqamah 90.5', (c) => (c.mosques[0].iqamah.fajr = 90.5), false],
  ['iqamah without isha', (c) => delete c.mosques[0].iqamah.isha, false],
  ['mosque without iqamah', (c) => delete c.mosques[0].iqamah, false],
  ['iqamah as a list', (c) => (c.mosques[0].iqamah = [15, 15, 15, 5, 15]), false],
  ['no mosques', (c) => (c.mosques = []), false],
  ['20 mosques', (c) => (c.mosques = withMosques(20).mosques), true],
  ['21 mosques', (c) => (c.mosques = withMosques(21).mosques), false],
  ['mosques as an object', (c) => (c.mosques = { main: c.mosques[0] }), false],
  ['a mosque that is not an object', (c) => c.mosques.push('m2'), false],
  ['duplicate mosque ids', (c) => c.mosques.push(mosque('main')), false],
  ['mosque ids differing in case', (c) => c.mosques.push(mosque('Main')), true],
  ['a mosque id "__proto__"', (c) => c.mosques.push(mosque('__proto__')), true],
  ['a blank mosque name', (c) => (c.mosques[0].name = ' \n\t'), false],
  ['a mosque name with spaces kept', (c) => (c.mosques[0].name = '  مسجد النور '), true],
  ['a mosque id that is a number', (c) => (c.mosques[0].id = 1), false],
  ['a blank city', (c) => (c.city = '\u00a0 '), false],
  ['city missing', (c) => delete c.city, false],
  ['a dangling mosque reference', (c) => (c.mosqueByPrayer.asr = 'gone'), false],
  ['a missing mosque reference', (c) => delete c.mosqueByPrayer.fajr, false],
  ['a reference to an inherited name', (c) => (c.mosqueByPrayer.asr = 'constructor'), false],
  ['a reference to the second mosque', (c) => (c.mosques.push(mosque('m2')), (c.mosqueByPrayer.asr = 'm2')), true],
  ['version as text', (c) => (c.version = '1'), false],
  ['version 2', (c) => (c.version = 2), false],
  ['hanafi as text', (c) => (c.hanafi = 'false'), false],
  ['launch at login missing', (c) => delete c.launchAtLogin, false],
  ['custom mosques as text', (c) => (c.useCustomMosques = 'yes'), false],
  ['custom mosques absent', (c) => delete c.useCustomMosques, true],
  ['time format null', (c) => (c.timeFormat = null), false],
  ['time format absent', (c) => delete c.timeFormat, true],
  ['time format 24h', (c) => (c.timeFormat = '24h'), true],
  ['reflection kind unknown', (c) => (c.reflectionKind = 'poem'), false],
  ['vary messages as a number', (c) => (c.varyMessages = 1), false],
  ['simple journey', (c) => (c.simpleJourney = { prepare: 0, travel: 120, note: 'x' }), true],
  ['simple journey null', (c) => (c.simpleJourney = null), false],
  ['simple journey travel 121', (c) => (c.simpleJourney = { prepare: 2, travel: 121 }), false],
  ['simple journey without prepare', (c) => (c.simpleJourney = { travel: 3 }), false],
  ['time zone missing', (c) => delete c.timeZone, false],
  ['an unknown zone', (c) => (c.timeZone = 'Africa/Atlantis'), false],
  ['a zone in other letter case', (c) => (c.timeZone = 'africa/cairo'), true],
  ['a zone link name', (c) => (c.timeZone = 'Asia/Calcutta'), true],
  ['a zone newer than the engine knows', (c) => (c.timeZone = 'America/Ciudad_Juarez'), true],
  ['a zone that is a number', (c) => (c.timeZone = 2), false],
  ['method "manual"', (c) => (c.method = 'manual'), false],
  ['a Hanafi variant id', (c) => (c.method = 'egyptian.hanafi'), false],
  ['a method in other letter case', (c) => (c.method = 'Egyptian'), false],
  ['method mwl', (c) => (c.method = 'mwl'), true],
  ['method "constructor"', (c) => (c.method = 'constructor'), false],
  ['reminder style legacy', (c) => (c.notificationStyle = 'legacy'), true],
  ['reminder style unknown', (c) => (c.notificationStyle = 'loud'), false],
  ['reminder style null', (c) => (c.notificationStyle = null), false],
  ['widget style classic', (c) => (c.strictStyle = 'classic'), true],
  ['widget style unknown', (c) => (c.strictStyle = 'square'), false],
  ['attention clear', (c) => (c.strictAttention = 'clear'), true],
  ['attention loud', (c) => (c.strictAttention = 'loud'), false],
  ['strict mode as text', (c) => (c.strictMode = 'true'), false],
  ['prayer-screen background steps19', (c) => (c.strictFinalBackground = 'steps19'), true],
  ['prayer-screen background inherit', (c) => (c.strictFinalBackground = 'inherit'), true],
  ['prayer-screen background unknown', (c) => (c.strictFinalBackground = 'sunset'), false],
  ['background motion as text', (c) => (c.strictFinalBackgroundMotion = 'yes'), false],
  ['live background flag', (c) => (c.strictFinalLiveBackground = false), true],
];

describe('validateConfig accepts or refuses the whole configuration', () => {
  it.each(cases)('%s', (_name, change, accepted) => {
    const config = base();
    change(config);
    const before = JSON.stringify(config);
    const result = validateConfig(config);
    expect(result !== undefined).toBe(accepted);
    expect(JSON.stringify(config)).toBe(before); // the input is never touched
    if (accepted) expect(validateConfig(JSON.parse(JSON.stringify(config)))).toEqual(result);
  });

  it.each([null, undefined, [], [base()], 'text', 1, true])('refuses %j', (value) => {
    expect(validateConfig(value)).toBeUndefined();
    expect(migrateConfig(value, new MemoryStorage())).toBeUndefined();
  });

  it('keeps every number and text as given', () => {
    const config = base();
    Object.assign(config, { lead: 0.5, snooze: 2.5, city: '  المنصورة ', latitude: -33.8688 });
    config.offsets.fajr = -12.25;
    const result = validateConfig(config) as unknown as Json;
    expect(result).toMatchObject({ lead: 0.5, snooze: 2.5, city: '  المنصورة ', latitude: -33.8688 });
    expect(result.offsets.fajr).toBe(-12.25);
  });
});

describe('normalisation', () => {
  it('applies the style preset and the fixed fields', () => {
    const config = base();
    Object.assign(config, {
      strictStyle: 'classic',
      strictAttention: 'clear',
      strictForceMotion: false,
      strictMode: false,
    });
    expect(validateConfig(config)).toMatchObject({
      strictStyle: 'ring',
      strictAttention: 'gentle',
      strictForceMotion: true,
      strictMode: true,
      strictFinalExperimental: true,
    });
  });

  it('turns strict mode off for the legacy style until migration', () => {
    const config = { ...base(), notificationStyle: 'legacy', strictMode: true };
    expect(validateConfig(config)).toMatchObject({
      notificationStyle: 'legacy',
      strictMode: false,
      strictFinalExperimental: false,
      strictStyle: 'ring',
    });
    expect(migrateConfig(config, new MemoryStorage())).toMatchObject({
      notificationStyle: 'strict',
      strictMode: true,
      strictFinalExperimental: true,
      strictStyle: 'ring',
    });
  });

  it('fills absent display fields and leaves absent optional fields absent', () => {
    const config = base();
    for (const field of [
      'notificationStyle',
      'timeFormat',
      'reflectionKind',
      'varyMessages',
      'varyBackgrounds',
      'strictFinalDailyLimit',
      'useCustomMosques',
    ]) {
      delete config[field];
    }
    const result = migrateConfig(config, new MemoryStorage()) as unknown as Json;
    expect(result).toMatchObject({
      notificationStyle: 'strict',
      timeFormat: '12h',
      reflectionKind: 'mixed',
      varyMessages: true,
      varyBackgrounds: true,
    });
    expect('strictFinalDailyLimit' in result).toBe(false);
    expect('useCustomMosques' in result).toBe(false);
    expect('simpleJourney' in result).toBe(false);
  });

  it('gives the preset of each style', () => {
    expect(notificationStylePreset('strict')).toEqual({
      notificationStyle: 'strict',
      strictMode: true,
      strictStyle: 'ring',
      strictFinalExperimental: true,
    });
    expect(notificationStylePreset('legacy')).toEqual({
      notificationStyle: 'legacy',
      strictMode: false,
      strictStyle: 'ring',
      strictFinalExperimental: false,
    });
  });
});

describe('unknown fields', () => {
  const text = JSON.stringify(base())
    .replace('"version":1', '"version":1,"__proto__":{"polluted":true},"future":{"a":[1,2]}')
    .replace('"id":"main"', '"id":"main","__proto__":{"x":1},"capacity":300')
    .replace('"fajr":15', '"fajr":15,"jumuah":30')
    .replace('"fajr":0', '"fajr":0,"sunrise":3');

  it('survive validation, migration and the stored text, "__proto__" as plain data', () => {
    const parsed = JSON.parse(text);
    const result = migrateConfig(parsed, new MemoryStorage()) as unknown as Json;
    expect(Object.getPrototypeOf(result)).toBe(Object.prototype);
    expect(Object.getPrototypeOf(result.mosques[0])).toBe(Object.prototype);
    expect(({} as Json).polluted).toBeUndefined();
    expect(Object.getOwnPropertyDescriptor(result, '__proto__')?.value).toEqual({ polluted: true });
    expect(result.future).toEqual({ a: [1, 2] });
    expect(result.mosques[0].capacity).toBe(300);
    expect(Object.getOwnPropertyDescriptor(result.mosques[0], '__proto__')?.value).toEqual({ x: 1 });
    expect(result.mosques[0].iqamah.jumuah).toBe(30);
    expect(result.offsets.sunrise).toBe(3);

    const storage = new MemoryStorage();
    expect(writeConfig(storage, result as never)).toEqual({ ok: true });
    const stored = JSON.parse(storage.getItem(CONFIG_KEY) as string);
    expect(JSON.stringify(stored)).toBe(JSON.stringify(result));
    expect(stored).toEqual(JSON.parse(text));
  });
});

// A small seeded generator of valid configurations (mulberry32), so failures repeat.
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const real = (low: number, high: number) => {
    const pick = next();
    if (pick < 0.1) return low;
    if (pick < 0.2) return high;
    return Math.round((low + next() * (high - low)) * 100) / 100;
  };
  const whole = (low: number, high: number) => low + Math.floor(next() * (high - low + 1));
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  const maybe = () => next() < 0.5;
  return { next, real, whole, pick, maybe };
}

function randomConfig(seed: number): Json {
  const g = generator(seed);
  const perPrayer = (value: () => unknown) => Object.fromEntries(prayerIds.map((id) => [id, value()]));
  const mosques = Array.from({ length: g.whole(1, 20) }, (_, i) => {
    const m: Json = {
      id: i === 0 ? 'main' : g.pick(['', 'x', '__proto__', 'constructor']) + i,
      name: g.pick(['المسجد الكبير', ' مسجد ', 'Al-Noor']),
      travel: g.real(0, 120),
      prepare: g.real(0, 120),
      returnMinutes: g.real(0, 120),
      congregation: g.real(0, 120),
      iqamah: perPrayer(() => g.real(0, 90)),
    };
    if (g.maybe()) m.journeyMinutes = g.real(0, 240);
    if (g.maybe()) m.extra = { seed };
    return m;
  });
  const config: Json = {
    version: 1,
    city: g.pick(['القاهرة', 'Oslo', ' طنطا ']),
    latitude: g.real(-89, 89),
    longitude: g.real(-180, 180),
    timeZone: g.pick(['Africa/Cairo', 'europe/oslo', 'Asia/Kolkata', 'America/Ciudad_Juarez', 'UTC']),
    method: g.pick(['diyanet', 'mwl', 'isna', 'ummalqura', 'egyptian', 'karachi', 'jakim', 'kemenag', 'moonsighting']),
    hanafi: g.maybe(),
    lead: g.real(0, 120),
    windDown: g.real(0, 120),
    early: g.real(0, 120),
    snooze: g.real(1, 10),
    maxSnoozes: g.real(0, 10),
    launchAtLogin: g.maybe(),
    mosques,
    mosqueByPrayer: perPrayer(() => g.pick(mosques).id),
    offsets: perPrayer(() => g.real(-30, 30)),
  };
  const optional: Array<[string, () => unknown]> = [
    ['useCustomMosques', g.maybe],
    ['notificationStyle', () => g.pick(['strict', 'legacy'])],
    ['strictMode', g.maybe],
    ['strictAttention', () => g.pick(['gentle', 'clear'])],
    ['strictForceMotion', g.maybe],
    ['strictStyle', () => g.pick(['classic', 'ring'])],
    ['strictFinalExperimental', g.maybe],
    ['strictFinalDailyLimit', () => g.whole(0, 10)],
    ['strictFinalMinutes', () => g.whole(1, 5)],
    ['strictFinalMethod', () => g.pick(['confirm', 'digits', 'word'])],
    ['strictFinalBackground', () => g.pick(['inherit', 'aurora18', 'soft8', 'arch16', 'horizon17', 'steps19'])],
    ['strictFinalBackgroundMotion', g.maybe],
    ['strictFinalLiveBackground', g.maybe],
    ['timeFormat', () => g.pick(['12h', '24h'])],
    ['reflectionKind', () => g.pick(['mixed', 'verse', 'thought'])],
    ['varyMessages', g.maybe],
    ['varyBackgrounds', g.maybe],
    ['simpleJourney', () => ({ prepare: g.real(0, 120), travel: g.real(0, 120) })],
    ['unknownField', () => ({ nested: [g.next()] })],
  ];
  for (const [field, value] of optional) if (g.maybe()) config[field] = value();
  return JSON.parse(JSON.stringify(config));
}

describe('idempotence', () => {
  it('the default comes back unchanged from both functions', () => {
    expect(validateConfig(defaultConfig)).toEqual(defaultConfig);
    expect(migrateConfig(defaultConfig, new MemoryStorage())).toEqual(defaultConfig);
    expect(Object.isFrozen(defaultConfig.mosques[0].iqamah)).toBe(true);
  });

  it.each(Array.from({ length: 300 }, (_, i) => i + 1))('random valid configuration %i', (seed) => {
    const config = randomConfig(seed);
    const validated = validateConfig(config);
    expect(validated).toBeDefined();
    expect(validateConfig(validated)).toEqual(validated);
    const migrated = migrateConfig(config, new MemoryStorage());
    expect(migrated).toBeDefined();
    expect(migrateConfig(migrated, new MemoryStorage())).toEqual(migrated);
    expect(validateConfig(migrated)).toEqual(migrated);
    // Nothing but the normalised fields differs from the input.
    const normalised = [
      'notificationStyle',
      'strictMode',
      'strictStyle',
      'strictFinalExperimental',
      'strictAttention',
      'strictForceMotion',
      'timeFormat',
      'reflectionKind',
      'varyMessages',
      'varyBackgrounds',
    ];
    for (const key of Object.keys(config)) {
      if (!normalised.includes(key)) expect((validated as unknown as Json)[key]).toEqual(config[key]);
    }
  });
});

describe('the legacy archive', () => {
  it('keeps the first legacy configuration as given, once', () => {
    const storage = new MemoryStorage();
    const first = { ...base(), notificationStyle: 'legacy', strictStyle: 'classic', note: 'first' };
    migrateConfig(first, storage);
    expect(storage.getItem(LEGACY_ARCHIVE_KEY)).toBe(JSON.stringify(first));
    migrateConfig({ ...first, note: 'second' }, storage);
    expect(JSON.parse(storage.getItem(LEGACY_ARCHIVE_KEY) as string).note).toBe('first');
  });

  it('replaces an empty archive and is not written for a strict configuration', () => {
    const storage = new MemoryStorage({ [LEGACY_ARCHIVE_KEY]: '' });
    migrateConfig(base(), storage);
    expect(storage.getItem(LEGACY_ARCHIVE_KEY)).toBe('');
    migrateConfig({ ...base(), notificationStyle: 'legacy' }, storage);
    expect(JSON.parse(storage.getItem(LEGACY_ARCHIVE_KEY) as string).notificationStyle).toBe('legacy');
  });

  it('is not written for a refused configuration, and a failing storage does not change the result', () => {
    const storage = new MemoryStorage();
    migrateConfig({ ...base(), notificationStyle: 'legacy', latitude: 95 }, storage);
    expect(storage.getItem(LEGACY_ARCHIVE_KEY)).toBeNull();
    storage.refusedKeys.add(LEGACY_ARCHIVE_KEY);
    expect(migrateConfig({ ...base(), notificationStyle: 'legacy' }, storage)).toEqual(defaultConfig);
  });
});

describe('the stored configuration', () => {
  const refused = JSON.stringify({ ...base(), timeZone: 'Mars/Olympus', city: 'مدينتي' });

  it('starts from the default when nothing is stored, without a notice', () => {
    const storage = new MemoryStorage();
    expect(loadStartupConfig(storage)).toEqual({ config: defaultConfig, notice: null });
    expect(writeConfig(storage, loadStartupConfig(storage).config)).toEqual({ ok: true });
    expect(storage.snapshot()).toEqual({ [CONFIG_KEY]: JSON.stringify(defaultConfig) });
  });

  it('migrates a stored legacy configuration at start', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: JSON.stringify({ ...base(), notificationStyle: 'legacy' }) });
    const { config, notice } = loadStartupConfig(storage);
    expect(config.notificationStyle).toBe('strict');
    expect(notice).toBeNull();
    expect(storage.getItem(LEGACY_ARCHIVE_KEY)).not.toBeNull();
  });

  it.each([
    ['an unknown zone', refused],
    ['text that is not JSON', '{"version":1,'],
    ['a list', '[1,2]'],
  ])('keeps a refused text (%s) apart before the default overwrites it', (_name, text) => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: text });
    const start = loadStartupConfig(storage);
    expect(start).toEqual({ config: defaultConfig, notice: STORED_CONFIG_REFUSED_TEXT });
    expect(storage.getItem(CONFIG_KEY)).toBe(text); // reading changes nothing
    expect(writeConfig(storage, start.config)).toEqual({ ok: true });
    expect(readSetAside(storage, REFUSED_CONFIG_BACKUP_KEY)).toEqual([text]);
    expect(storage.getItem(CONFIG_KEY)).toBe(JSON.stringify(defaultConfig));
    // Later writes over a valid text add nothing.
    expect(configWrites(storage, { ...start.config, lead: 20 })).toHaveLength(1);
  });

  it('keeps every distinct refused text, each once', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: refused });
    writeConfig(storage, copyOfDefaultConfig());
    storage.setItem(CONFIG_KEY, refused);
    writeConfig(storage, copyOfDefaultConfig());
    storage.setItem(CONFIG_KEY, '{broken');
    writeConfig(storage, copyOfDefaultConfig());
    expect(readSetAside(storage, REFUSED_CONFIG_BACKUP_KEY)).toEqual([refused, '{broken']);
  });

  it('treats null and an empty text as nothing stored', () => {
    for (const text of ['null', '']) {
      const storage = new MemoryStorage({ [CONFIG_KEY]: text });
      expect(loadStartupConfig(storage).notice).toBeNull();
      writeConfig(storage, copyOfDefaultConfig());
      expect(storage.getItem(REFUSED_CONFIG_BACKUP_KEY)).toBeNull();
    }
  });

  it('does not overwrite a refused text when it cannot be kept apart', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: refused });
    storage.refusedKeys.add(REFUSED_CONFIG_BACKUP_KEY);
    expect(writeConfig(storage, copyOfDefaultConfig())).toEqual({ ok: false, message: CONFIG_WRITE_FAILED_TEXT });
    expect(storage.snapshot()).toEqual({ [CONFIG_KEY]: refused });
  });

  it('leaves the previous text when the write runs out of room, and undoes the backup', () => {
    const previous = JSON.stringify(base());
    const storage = new MemoryStorage({ [CONFIG_KEY]: previous });
    storage.quota = storage.used() + 10;
    const bigger = { ...copyOfDefaultConfig(), city: 'مدينة باسم طويل جدًا جدًا' };
    expect(writeConfig(storage, bigger)).toEqual({ ok: false, message: CONFIG_WRITE_FAILED_TEXT });
    expect(storage.getItem(CONFIG_KEY)).toBe(previous);

    const withRefused = new MemoryStorage({ [CONFIG_KEY]: refused });
    withRefused.refusedKeys.add(CONFIG_KEY);
    expect(writeConfig(withRefused, copyOfDefaultConfig()).ok).toBe(false);
    expect(withRefused.snapshot()).toEqual({ [CONFIG_KEY]: refused });
  });

  it('gives the widgets the stored configuration only when it is valid', () => {
    expect(readStoredConfig(new MemoryStorage())).toBeNull();
    expect(readStoredConfig(new MemoryStorage({ [CONFIG_KEY]: refused }))).toBeNull();
    const legacy = new MemoryStorage({ [CONFIG_KEY]: JSON.stringify({ ...base(), notificationStyle: 'legacy' }) });
    expect(readStoredConfig(legacy)?.strictMode).toBe(false);
    expect(legacy.writes).toBe(0);
  });

  it('reads one text once for the widgets and follows a changed text at once', () => {
    const storage = new MemoryStorage({ [CONFIG_KEY]: JSON.stringify(base()) });
    const first = readStoredConfig(storage);
    expect(readStoredConfig(storage)).toBe(first);
    expect(Object.isFrozen(first) && Object.isFrozen(first?.mosques)).toBe(true);
    storage.setItem(CONFIG_KEY, JSON.stringify({ ...base(), lead: 20 }));
    expect(readStoredConfig(storage)?.lead).toBe(20);
    storage.setItem(CONFIG_KEY, refused);
    expect(readStoredConfig(storage)).toBeNull();
    // Another storage with the same text is read afresh.
    const other = new MemoryStorage({ [CONFIG_KEY]: JSON.stringify(base()) });
    expect(readStoredConfig(other)).not.toBe(first);
    expect(readStoredConfig(other)).toEqual(first);
  });
});

describe('the main window writers', () => {
  it('importing a file fills the draft or refuses the file', () => {
    const imported = settingsFromFile({ ...base(), notificationStyle: 'legacy' }, new MemoryStorage());
    expect(imported).toMatchObject({ ok: true, notice: 'تم تحميل الإعدادات للمراجعة؛ اضغط حفظ لتطبيقها.' });
    expect(settingsFromFile([], new MemoryStorage())).toEqual({ ok: false, notice: 'ملف الإعدادات غير صالح.' });
  });

  it('start with Windows from the tour is stored at once, or reported', () => {
    const storage = new MemoryStorage();
    const current = copyOfDefaultConfig();
    const stored = storeLaunchAtLogin(storage, current);
    expect(stored).toMatchObject({ ok: true, config: { launchAtLogin: true } });
    expect(current.launchAtLogin).toBe(false);
    storage.refusedKeys.add(CONFIG_KEY);
    expect(storeLaunchAtLogin(storage, current)).toEqual({ ok: false, message: CONFIG_WRITE_FAILED_TEXT });
    expect(JSON.parse(storage.getItem(CONFIG_KEY) as string).launchAtLogin).toBe(true);
  });
});

it('names the prayers in their order', () => {
  expect(prayerIds).toEqual(['fajr', 'dhuhr', 'asr', 'maghrib', 'isha']);
  expect(Object.values(arabicPrayerNames)).toEqual(['الفجر', 'الظهر', 'العصر', 'المغرب', 'العشاء']);
});
