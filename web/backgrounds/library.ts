// The background library: the built-in looks and pictures, and the pictures the user uploads, kept in the
// local storage every window shares.
import { pageStorage, readStoredText, storeTextOrThrow, type KeyValueStorage } from '../frame/storage';
import { saveKept } from '../frame/keptSave';
import arch16Swatch from './pictures/arch16-swatch.webp?inline';
import arch16 from './pictures/arch16.webp?inline';
import aurora from './pictures/aurora.webp?inline';
import aurora18Swatch from './pictures/aurora18-swatch.webp?inline';
import aurora18 from './pictures/aurora18.webp?inline';
import horizon17Swatch from './pictures/horizon17-swatch.webp?inline';
import horizon17 from './pictures/horizon17.webp?inline';
import soft8Swatch from './pictures/soft8-swatch.webp?inline';
import soft8 from './pictures/soft8.webp?inline';
import steps19Swatch from './pictures/steps19-swatch.webp?inline';
import steps19 from './pictures/steps19.webp?inline';
import sunriseSwatch from './pictures/sunrise-swatch.webp?inline';
import sunrise from './pictures/sunrise.webp?inline';
import { UPLOAD_TEXTS } from './texts';
import { UPLOADED_BACKGROUNDS_KEY } from '../frame/keys';

export interface BackgroundEntry {
  id: string;
  label: string;
  /** A data URI; empty for the plain looks. */
  image: string;
  /**
   * A small copy of a built-in picture (480 x 270) for the settings' swatches, which would otherwise decode
   * the whole picture for a box of a tenth of its width; an upload's is made in the page (`uploadSwatch`).
   */
  swatch?: string;
  /** A light picture, over which the prayer screen writes dark text. */
  light: boolean;
}

export interface UploadedBackground {
  id: string;
  name: string;
  image: string;
}

export const sunriseImage: string = sunrise;
export const auroraImage: string = aurora;

export const reminderBackgroundChoices: readonly { id: string; label: string }[] = Object.freeze([
  { id: 'sage', label: 'الأخضر الهادئ الأصلي' },
  { id: 'cream', label: 'الكريمي الدافئ الأصلي' },
  { id: 'sunrise', label: 'التدرّج الأخضر الفاتح' },
  { id: 'aurora', label: 'الشفق الأخضر' },
  { id: 'rotate', label: 'تدوير بالترتيب' },
  { id: 'random', label: 'اختيار عشوائي' },
]);

export const reminderBackgroundIds: readonly string[] = Object.freeze(['sage', 'cream', 'sunrise', 'aurora']);

export const photoBackgrounds: readonly BackgroundEntry[] = Object.freeze([
  { id: 'aurora18', label: 'الصورة ١٨ • الشفق الدافئ', image: aurora18, swatch: aurora18Swatch, light: false },
  { id: 'soft8', label: 'الصورة ٨ • الأخضر الناعم', image: soft8, swatch: soft8Swatch, light: true },
  { id: 'arch16', label: 'الصورة ١٦ • القوس الكريمي', image: arch16, swatch: arch16Swatch, light: true },
  { id: 'horizon17', label: 'الصورة ١٧ • الأفق الدافئ', image: horizon17, swatch: horizon17Swatch, light: false },
  { id: 'steps19', label: 'الصورة ١٩ • الضوء المدرّج', image: steps19, swatch: steps19Swatch, light: false },
]);

const drawnImages = new Set([sunriseImage, auroraImage, ...photoBackgrounds.map((entry) => entry.image)]);

/** Whether the entry's picture is one of the built-in ones, drawn soft (blurred) at build time. */
export function isDrawnPicture(entry: Pick<BackgroundEntry, 'image'>): boolean {
  return drawnImages.has(entry.image);
}

export const UPLOAD_LIMIT = 12;
export const UPLOADED_TEXT_LIMIT = 3_000_000;
const MAX_FILE_BYTES = 10_000_000;
const MAX_SIDE = 16_384;
const MAX_PIXELS = 40_000_000;
const TARGET_SIDE = 1600;
const acceptedTypes = ['image/png', 'image/jpeg', 'image/webp'];
const storedImage = /^data:image\/(webp|png|jpeg);base64,/;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The valid stored uploads, oldest first, at most 12; anything unreadable reads as nothing. */
export function readUploadedBackgrounds(storage: KeyValueStorage | null = pageStorage()): UploadedBackground[] {
  const text = readStoredText(storage, UPLOADED_BACKGROUNDS_KEY) ?? '[]';
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(stored)) return [];
  const kept: UploadedBackground[] = [];
  for (const item of stored) {
    // A null or other non-record item is skipped like any malformed one.
    if (!isRecord(item)) continue;
    const { id, name, image } = item;
    if (typeof id !== 'string' || !id.startsWith('upload-')) continue;
    if (typeof name !== 'string' || typeof image !== 'string' || !storedImage.test(image)) continue;
    kept.push({ id, name, image });
    if (kept.length === UPLOAD_LIMIT) break;
  }
  return kept;
}

/** Stores the whole list; throws the size ceiling's text, or the storage's own error. */
export function writeUploadedBackgrounds(
  list: readonly UploadedBackground[],
  storage: KeyValueStorage | null = pageStorage(),
): void {
  const text = JSON.stringify(list.map(({ id, name, image }) => ({ id, name, image })));
  if (text.length > UPLOADED_TEXT_LIMIT) throw new Error(UPLOAD_TEXTS.libraryTooLarge);
  storeTextOrThrow(UPLOADED_BACKGROUNDS_KEY, text, storage);
}

/** The library the prayer screen and its card use, built afresh: plain looks, pictures, then uploads. */
export function finalBackgroundChoices(storage: KeyValueStorage | null = pageStorage()): BackgroundEntry[] {
  return [
    { id: 'sage', label: 'الأخضر الهادئ', image: '', light: true },
    { id: 'cream', label: 'الكريمي الدافئ', image: '', light: true },
    { id: 'sunrise', label: 'التدرّج الأخضر الفاتح', image: sunriseImage, swatch: sunriseSwatch, light: true },
    ...photoBackgrounds.map((entry) => ({ ...entry })),
    ...readUploadedBackgrounds(storage).map(({ id, name, image }) => ({ id, label: name, image, light: false })),
  ];
}

/** The size an upload is stored at: its longer side at most 1,600 pixels, never enlarged. */
export function uploadTargetSize(width: number, height: number): { width: number; height: number } {
  const s = Math.min(1, TARGET_SIDE / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)) };
}

/** The file's name without its last extension. */
export function uploadName(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? fileName : fileName.slice(0, dot);
}

/** What preparing a picture needs of the page; the real one is the page's own image and canvas. */
export interface ImageTools {
  createObjectURL(file: Blob): string;
  revokeObjectURL(url: string): void;
  /** Decodes the picture at the address; rejects when it cannot. */
  decode(url: string): Promise<CanvasImageSource & { naturalWidth: number; naturalHeight: number }>;
  /** A canvas of that size with its 2D context, or null when none is available. */
  canvas(
    width: number,
    height: number,
  ): { context: CanvasRenderingContext2D; toDataURL(type: string, quality: number): string } | null;
}

export const pageImageTools: ImageTools = {
  createObjectURL: (file) => URL.createObjectURL(file),
  revokeObjectURL: (url) => URL.revokeObjectURL(url),
  decode: (url) =>
    new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => reject(new Error('decode'));
      image.src = url;
    }),
  canvas: (width, height) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    return context ? { context, toDataURL: (type, quality) => canvas.toDataURL(type, quality) } : null;
  },
};

/** Decodes one chosen picture, scales it and returns it re-encoded as a WebP data URI. */
export async function prepareUploadedImage(
  file: Pick<File, 'type' | 'size'> & Blob,
  tools: ImageTools = pageImageTools,
): Promise<string> {
  if (!acceptedTypes.includes(file.type) || file.size === 0 || file.size > MAX_FILE_BYTES)
    throw new Error(UPLOAD_TEXTS.notAnImage);
  const url = tools.createObjectURL(file);
  try {
    let image: Awaited<ReturnType<ImageTools['decode']>>;
    try {
      image = await tools.decode(url);
    } catch {
      throw new Error(UPLOAD_TEXTS.undecodable);
    }
    const { naturalWidth: w, naturalHeight: h } = image;
    if (!w || !h) throw new Error(UPLOAD_TEXTS.empty);
    if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS) throw new Error(UPLOAD_TEXTS.tooManyPixels);
    const size = uploadTargetSize(w, h);
    const canvas = tools.canvas(size.width, size.height);
    if (!canvas) throw new Error(UPLOAD_TEXTS.noCanvas);
    canvas.context.drawImage(image, 0, 0, size.width, size.height);
    return canvas.toDataURL('image/webp', 0.82);
  } finally {
    tools.revokeObjectURL(url);
  }
}

/** The width of an upload's swatch copy, as the built-in pictures' (480 x 270). */
const SWATCH_WIDTH = 480;

const dataUri = /^data:([^;,]+);base64,/;

/** The stored data URI's bytes as a blob; null when it is not a base64 data URI. */
export function dataUriBlob(uri: string): Blob | null {
  const head = dataUri.exec(uri);
  if (!head) return null;
  let text: string;
  try {
    text = atob(uri.slice(head[0].length));
  } catch {
    return null;
  }
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return new Blob([bytes], { type: head[1] });
}

/** What an upload's swatch copy needs of the page; the real one decodes and scales in one step. */
export const swatchTools = {
  /**
   * A copy of the picture at the data URI `width` px wide (its height in proportion), as a WebP data URI.
   * The picture is decoded and scaled in one step (`createImageBitmap`), so its whole decoded size is
   * held only meanwhile; the bitmap and the canvas's pixels go once the copy is encoded.
   */
  async scaledCopy(uri: string, width: number): Promise<string> {
    const blob = dataUriBlob(uri);
    if (!blob) throw new Error(UPLOAD_TEXTS.undecodable);
    const bitmap = await createImageBitmap(blob, { resizeWidth: width, resizeQuality: 'high' });
    const canvas = document.createElement('canvas');
    try {
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const context = canvas.getContext('2d');
      if (!context) throw new Error(UPLOAD_TEXTS.noCanvas);
      context.drawImage(bitmap, 0, 0);
      return canvas.toDataURL('image/webp', 0.82);
    } finally {
      bitmap.close();
      canvas.width = 0;
      canvas.height = 0;
    }
  },
};

/**
 * A small copy of an uploaded picture for its swatch on the settings card (480 px wide, a WebP data URI):
 * shown whole, an upload of up to 1,600 px a side stays decoded whole for a box of about 173 x 70. Rejects
 * when the picture cannot be decoded or drawn.
 */
export function uploadSwatch(image: string): Promise<string> {
  return swatchTools.scaledCopy(image, SWATCH_WIDTH);
}

function newUploadId(): string {
  return `upload-${crypto.randomUUID()}`;
}

/** Adds the chosen files one after another; returns the status to show. The first failure ends the run. */
export async function addUploadedBackgrounds(
  files: Iterable<Pick<File, 'name' | 'type' | 'size'> & Blob>,
  tools: ImageTools = pageImageTools,
  storage: KeyValueStorage | null = pageStorage(),
): Promise<string> {
  try {
    for (const file of files) {
      if (readUploadedBackgrounds(storage).length >= UPLOAD_LIMIT) return UPLOAD_TEXTS.limit;
      if (!acceptedTypes.includes(file.type) || file.size > MAX_FILE_BYTES) return UPLOAD_TEXTS.wrongType;
      const image = await prepareUploadedImage(file, tools);
      const list = readUploadedBackgrounds(storage);
      const entry = { id: newUploadId(), name: uploadName(file.name), image };
      // Each picture is added only once the host has kept the list.
      const kept = await saveKept(storage, [UPLOADED_BACKGROUNDS_KEY], () => {
        writeUploadedBackgrounds([...list, entry], storage);
        return true;
      });
      if (!kept) return UPLOAD_TEXTS.failed;
    }
    return UPLOAD_TEXTS.added;
  } catch (error) {
    return error instanceof Error && error.message !== '' ? error.message : UPLOAD_TEXTS.failed;
  }
}

/** A picture address as CSS text: a quoted url() whose quotes, backslashes and line breaks are escaped. */
export function cssUrl(address: string): string {
  return `url("${address.replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;
}

export { UPLOADED_BACKGROUNDS_KEY };
