// The uploaded list, the library list, the upload preparation and run, and the built-in pictures' files.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../frame/test-support/memoryStorage';
import { installFakeBridge, removeFakeBridge } from '../frame/test-support/bridge.fake';
import { holdKeeps } from '../frame/test-support/heldKeeps';
import { gatedStorage } from '../frame/storage';
import {
  addUploadedBackgrounds,
  auroraImage,
  cssUrl,
  finalBackgroundChoices,
  photoBackgrounds,
  prepareUploadedImage,
  readUploadedBackgrounds,
  sunriseImage,
  uploadName,
  uploadTargetSize,
  writeUploadedBackgrounds,
  UPLOADED_BACKGROUNDS_KEY,
  type ImageTools,
} from './library';
import { UPLOAD_TEXTS } from './texts';

const webp = 'data:image/webp;base64,AAAA';
const record = (n: number, image = webp) => ({ id: `upload-${n}`, name: `p${n}`, image });
const stored = (value: unknown) => new MemoryStorage({ [UPLOADED_BACKGROUNDS_KEY]: JSON.stringify(value) });

describe('readUploadedBackgrounds', () => {
  it.each<[string, MemoryStorage, string[]]>([
    ['nothing stored', new MemoryStorage(), []],
    ['text that is not JSON', new MemoryStorage({ [UPLOADED_BACKGROUNDS_KEY]: '[{' }), []],
    ['an object instead of a list', stored({ id: 'upload-1' }), []],
    ['a null item is skipped, the others read', stored([record(1), null, record(2)]), ['upload-1', 'upload-2']],
    [
      'malformed items are skipped',
      stored([
        record(1),
        7,
        'x',
        [record(9)],
        { ...record(2), id: 'photo-2' },
        { ...record(3), name: 3 },
        record(4, 'data:image/gif;base64,AAAA'),
        record(5, 'data:image/png,AAAA'),
        record(6, 'data:image/jpeg;base64,AAAA'),
        record(7, 'data:image/png;base64,AAAA'),
      ]),
      ['upload-1', 'upload-6', 'upload-7'],
    ],
    [
      '14 valid records read as the first 12',
      stored(Array.from({ length: 14 }, (_, i) => record(i))),
      Array.from({ length: 12 }, (_, i) => `upload-${i}`),
    ],
  ])('%s', (_, storage, ids) => {
    expect(readUploadedBackgrounds(storage).map((r) => r.id)).toEqual(ids);
  });

  it('reads records with exactly their three keys', () => {
    expect(readUploadedBackgrounds(stored([{ ...record(1), extra: true }]))).toEqual([record(1)]);
  });
});

describe('writeUploadedBackgrounds', () => {
  it('stores compact JSON with the keys in order', () => {
    const storage = new MemoryStorage();
    writeUploadedBackgrounds([{ image: webp, name: 'a', id: 'upload-1' } as never], storage);
    expect(storage.getItem(UPLOADED_BACKGROUNDS_KEY)).toBe(`[{"id":"upload-1","name":"a","image":"${webp}"}]`);
  });

  it('refuses a list over 3,000,000 characters and keeps the stored one', () => {
    const storage = stored([record(1)]);
    const before = storage.getItem(UPLOADED_BACKGROUNDS_KEY);
    const big = { id: 'upload-2', name: 'b', image: webp + 'A'.repeat(3_000_000) };
    expect(() => writeUploadedBackgrounds([big], storage)).toThrow(UPLOAD_TEXTS.libraryTooLarge);
    expect(storage.getItem(UPLOADED_BACKGROUNDS_KEY)).toBe(before);
  });

  it("passes the storage's own failure on", () => {
    const storage = new MemoryStorage();
    storage.quota = 10;
    expect(() => writeUploadedBackgrounds([record(1)], storage)).toThrow(/quota/);
  });
});

describe('finalBackgroundChoices', () => {
  it('lists the plain looks, sunrise, the five photos, then the uploads in stored order', () => {
    const list = finalBackgroundChoices(stored([record(2), record(1)]));
    expect(list.map((e) => e.id)).toEqual([
      'sage',
      'cream',
      'sunrise',
      'aurora18',
      'soft8',
      'arch16',
      'horizon17',
      'steps19',
      'upload-2',
      'upload-1',
    ]);
    expect(list[0]).toEqual({ id: 'sage', label: 'الأخضر الهادئ', image: '', light: true });
    expect(list[2].image).toBe(sunriseImage);
    expect(list[8]).toEqual({ id: 'upload-2', label: 'p2', image: webp, light: false });
    expect(list.map((e) => e.light).slice(3, 8)).toEqual([false, true, true, false, false]);
  });
});

describe('upload sizes and names', () => {
  it.each([
    [16384, 2441, 1600, 238],
    [1000, 3000, 533, 1600],
    [1600, 900, 1600, 900],
    [4000, 1, 1600, 1],
    [4000, 3000, 1600, 1200],
    [3, 2, 3, 2],
  ])('%i x %i is stored at %i x %i', (w, h, tw, th) => {
    expect(uploadTargetSize(w, h)).toEqual({ width: tw, height: th });
  });

  it.each([
    ['photo.final.png', 'photo.final'],
    ['photo', 'photo'],
    ['.png', ''],
    ['photo.', 'photo'],
  ])('%s is named %j', (file, name) => expect(uploadName(file)).toBe(name));
});

// A page's image tools stand-in: pictures of a given size, a canvas that records what it was asked.
function fakeTools(size: { width: number; height: number } | 'undecodable', canvas = true) {
  const log = { created: 0, revoked: 0, canvas: null as null | [number, number], drawn: null as null | number[] };
  const tools: ImageTools = {
    createObjectURL: () => `blob:${++log.created}`,
    revokeObjectURL: () => void log.revoked++,
    decode: async () => {
      if (size === 'undecodable') throw new Error('bad');
      return { naturalWidth: size.width, naturalHeight: size.height } as never;
    },
    canvas: (width, height) => {
      log.canvas = [width, height];
      if (!canvas) return null;
      return {
        context: { drawImage: (_i: unknown, ...args: number[]) => (log.drawn = args) } as never,
        toDataURL: (type, quality) => `data:${type};base64,q${quality}`,
      };
    },
  };
  return { tools, log };
}

// A chosen file as the upload sees it (the stand-in tools never read its bytes).
const file = (type: string, size: number, name = 'pic.png') => ({ type, size, name }) as unknown as File;

describe('prepareUploadedImage', () => {
  it('scales into the whole canvas and encodes WebP at 0.82', async () => {
    const { tools, log } = fakeTools({ width: 4000, height: 3000 });
    expect(await prepareUploadedImage(file('image/png', 5), tools)).toBe('data:image/webp;base64,q0.82');
    expect(log.canvas).toEqual([1600, 1200]);
    expect(log.drawn).toEqual([0, 0, 1600, 1200]);
    expect(log.revoked).toBe(1);
  });

  it.each<[string, ReturnType<typeof file>, Parameters<typeof fakeTools>[0], boolean, string, number]>([
    ['a GIF', file('image/gif', 5), { width: 1, height: 1 }, true, UPLOAD_TEXTS.notAnImage, 0],
    ['an empty PNG', file('image/png', 0), { width: 1, height: 1 }, true, UPLOAD_TEXTS.notAnImage, 0],
    ['10,000,001 bytes', file('image/jpeg', 10_000_001), { width: 1, height: 1 }, true, UPLOAD_TEXTS.notAnImage, 0],
    ['a file that does not decode', file('image/webp', 5), 'undecodable', true, UPLOAD_TEXTS.undecodable, 1],
    ['a picture without size', file('image/png', 5), { width: 0, height: 10 }, true, UPLOAD_TEXTS.empty, 1],
    ['a side above 16,384', file('image/png', 5), { width: 16385, height: 10 }, true, UPLOAD_TEXTS.tooManyPixels, 1],
    [
      '16,384 x 2,442 pixels',
      file('image/png', 5),
      { width: 16384, height: 2442 },
      true,
      UPLOAD_TEXTS.tooManyPixels,
      1,
    ],
    ['no drawing context', file('image/png', 5), { width: 10, height: 10 }, false, UPLOAD_TEXTS.noCanvas, 1],
  ])('refuses %s', async (_, f, size, canvas, message, urls) => {
    const { tools, log } = fakeTools(size, canvas);
    await expect(prepareUploadedImage(f, tools)).rejects.toThrow(message);
    expect([log.created, log.revoked]).toEqual([urls, urls]);
  });

  it('accepts 16,384 x 2,441 pixels and exactly 10,000,000 bytes', async () => {
    const { tools, log } = fakeTools({ width: 16384, height: 2441 });
    await prepareUploadedImage(file('image/png', 10_000_000), tools);
    expect(log.canvas).toEqual([1600, 238]);
  });
});

describe('addUploadedBackgrounds', () => {
  const picture = fakeTools({ width: 100, height: 50 }).tools;

  it('adds each file in order with its name, then tells how to use them', async () => {
    const storage = stored([record(1)]);
    const status = await addUploadedBackgrounds(
      [file('image/png', 5, 'a.b.png'), file('image/jpeg', 5, 'c.jpg')],
      picture,
      storage,
    );
    expect(status).toBe(UPLOAD_TEXTS.added);
    const list = readUploadedBackgrounds(storage);
    expect(list.map((r) => r.name)).toEqual(['p1', 'a.b', 'c']);
    expect(list[1].id).toMatch(/^upload-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(list[1].image).toBe('data:image/webp;base64,q0.82');
  });

  it('stops at 12: with 11 stored, three files add the first and end with the limit', async () => {
    const storage = stored(Array.from({ length: 11 }, (_, i) => record(i)));
    const files = [file('image/png', 5, 'x.png'), file('image/png', 5, 'y.png'), file('image/png', 5, 'z.png')];
    expect(await addUploadedBackgrounds(files, picture, storage)).toBe(UPLOAD_TEXTS.limit);
    expect(
      readUploadedBackgrounds(storage)
        .map((r) => r.name)
        .slice(-2),
    ).toEqual(['p10', 'x']);
  });

  it.each([
    ['a GIF', file('image/gif', 5), UPLOAD_TEXTS.wrongType],
    ['an empty PNG', file('image/png', 0), UPLOAD_TEXTS.notAnImage],
    ['a huge file', file('image/png', 10_000_001), UPLOAD_TEXTS.wrongType],
  ])('ends on %s with its text, keeping what was added before', async (_, bad, message) => {
    const storage = new MemoryStorage();
    expect(await addUploadedBackgrounds([file('image/png', 5, 'ok.png'), bad], picture, storage)).toBe(message);
    expect(readUploadedBackgrounds(storage).map((r) => r.name)).toEqual(['ok']);
  });

  it("shows the storage's own text when the write fails, and stores nothing", async () => {
    const storage = new MemoryStorage();
    storage.refusedKeys.add(UPLOADED_BACKGROUNDS_KEY);
    expect(await addUploadedBackgrounds([file('image/png', 5)], picture, storage)).toMatch(/quota/);
    expect(storage.getItem(UPLOADED_BACKGROUNDS_KEY)).toBeNull();
  });

  it('a failure that is not an error object gives the general text', async () => {
    const tools = {
      ...picture,
      decode: () => Promise.resolve({ naturalWidth: 1, naturalHeight: 1 } as never),
      canvas: () => {
        throw 'odd';
      },
    };
    expect(await addUploadedBackgrounds([file('image/png', 5)], tools, new MemoryStorage())).toBe(UPLOAD_TEXTS.failed);
  });

  it.each([
    ['keeps', false],
    ['refuses', true],
  ])('in the desktop application a picture is added only once the host %s it', async (_what, refuse) => {
    const keeps = holdKeeps(installFakeBridge('main'), refuse);
    try {
      const memory = stored([record(1)]);
      const page = gatedStorage(memory as unknown as Storage);
      const adding = addUploadedBackgrounds([file('image/png', 5, 'a.png')], picture, page);
      let status: string | null = null;
      void adding.then((text) => (status = text));
      while (status === null) {
        keeps.answer();
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
      expect(status).toBe(refuse ? UPLOAD_TEXTS.failed : UPLOAD_TEXTS.added);
      expect(readUploadedBackgrounds(memory).map((r) => r.name)).toEqual(refuse ? ['p1'] : ['p1', 'a']);
    } finally {
      removeFakeBridge();
    }
  });
});

describe('cssUrl', () => {
  it.each([
    [webp, `url("${webp}")`],
    ['data:image/png;base64,A")};body{x:url("y', 'url("data:image/png;base64,A\\")};body{x:url(\\"y")'],
    ['a\\b\nc', 'url("a\\\\b\\a c")'],
  ])('%s', (address, css) => expect(cssUrl(address)).toBe(css));
});

// The built-in pictures as files: lossy WebP, one key frame, no extended header or alpha, 1920 x 1080.
function inspectWebp(bytes: Buffer) {
  const chunks: string[] = [];
  for (let at = 12; at + 8 <= bytes.length; at += 8 + bytes.readUInt32LE(at + 4) + (bytes.readUInt32LE(at + 4) & 1))
    chunks.push(bytes.toString('latin1', at, at + 4));
  const vp8 = 20; // the first chunk's payload
  return {
    riff: bytes.toString('latin1', 0, 4) + bytes.toString('latin1', 8, 12),
    riffSize: bytes.readUInt32LE(4) + 8 === bytes.length,
    chunks,
    keyFrame: (bytes[vp8] & 1) === 0,
    startCode: bytes.subarray(vp8 + 3, vp8 + 6).toString('hex'),
    width: bytes.readUInt16LE(vp8 + 6) & 0x3fff,
    height: bytes.readUInt16LE(vp8 + 8) & 0x3fff,
    size: bytes.length,
  };
}

describe('built-in pictures', () => {
  const entries = [...photoBackgrounds.map((e) => [e.id, e.image]), ['sunrise', sunriseImage], ['aurora', auroraImage]];
  it.each(entries)('%s is a 1920 x 1080 lossy WebP without alpha, under 300 KB', (id, uri) => {
    expect(uri.startsWith('data:image/webp;base64,')).toBe(true);
    const bytes = Buffer.from(uri.slice('data:image/webp;base64,'.length), 'base64');
    expect(bytes.equals(readFileSync(new URL(`./pictures/${id}.webp`, import.meta.url)))).toBe(true);
    const info = inspectWebp(bytes);
    expect(info).toMatchObject({
      riff: 'RIFFWEBP',
      riffSize: true,
      chunks: ['VP8 '],
      keyFrame: true,
      startCode: '9d012a',
      width: 1920,
      height: 1080,
    });
    expect(info.size).toBeLessThan(300_000);
  });

  const swatches = finalBackgroundChoices(new MemoryStorage())
    .filter((e) => e.image !== '')
    .map((e) => [e.id, e.swatch]);
  it.each(swatches)('%s has a swatch of 480 x 270 drawn from it', (id, uri) => {
    expect(uri?.startsWith('data:image/webp;base64,')).toBe(true);
    const bytes = Buffer.from(uri!.slice('data:image/webp;base64,'.length), 'base64');
    expect(bytes.equals(readFileSync(new URL(`./pictures/${id}-swatch.webp`, import.meta.url)))).toBe(true);
    expect(inspectWebp(bytes)).toMatchObject({ chunks: ['VP8 '], width: 480, height: 270 });
  });
});
