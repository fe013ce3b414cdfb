// The prayer screen's picture drawn once into an opaque canvas, whose pixels the compositor takes as
// they are at every frame of the drift: no tiles rastered for it, nothing blended under it.
//
// An uploaded photograph is stored as a data URI of the size it was uploaded at (its longer side at most
// 1,600 pixels). Shown as an image, the engine keeps the string and the decoded picture, and the
// compositor stretches that picture over the whole window with smoothing at every frame. It is decoded
// here instead to the device pixels of the picture's box (124 % of the window, cropped as object-fit:
// cover crops it), so that each device pixel takes one of its own without smoothing, and again once a
// change of the window's size has settled. A built-in picture (1920 by 1080, drawn soft) the same way on
// a window of more device pixels than it has, where the image was rastered again into tiles at each step;
// up to that size the image costs no more and keeps less.

import { dataUriBlob } from '../../backgrounds/library';
import { ART_BLEED, type WindowBox } from './drift';

/** The picture's box in device pixels for a window: the window and its bleed on every side. */
export function pictureBoxSize(box: WindowBox): { width: number; height: number } {
  const side = (css: number) => Math.max(1, Math.round(css * (1 + 2 * ART_BLEED) * box.ratio));
  return { width: side(box.width), height: side(box.height) };
}

/** The part of a `width` by `height` picture that object-fit: cover shows in a box of `box`'s shape. */
export function coverCrop(
  width: number,
  height: number,
  box: { width: number; height: number },
): { x: number; y: number; width: number; height: number } {
  const scale = Math.max(box.width / width, box.height / height);
  const w = Math.min(width, box.width / scale);
  const h = Math.min(height, box.height / scale);
  return { x: (width - w) / 2, y: (height - h) / 2, width: w, height: h };
}

/** Decodes the picture to `size`, cropped as object-fit: cover would; rejects when it cannot be decoded. */
export async function decodePictureArt(source: Blob, size: { width: number; height: number }): Promise<ImageBitmap> {
  const whole = await createImageBitmap(source);
  try {
    if (!whole.width || !whole.height) throw new Error('empty picture');
    const crop = coverCrop(whole.width, whole.height, size);
    return await createImageBitmap(whole, crop.x, crop.y, crop.width, crop.height, {
      resizeWidth: size.width,
      resizeHeight: size.height,
      resizeQuality: 'high',
    });
  } finally {
    whole.close();
  }
}

export interface PictureArtOptions {
  /** Drawn only for a window of more device pixels than this (none: at any size). */
  aboveDevicePixels?: number;
  /** The canvas shows the picture. */
  onShown?(): void;
  /** The picture could not be decoded. */
  onFailure(): void;
}

/**
 * Shows `image` (a data URI) on `canvas`. Returns the stop, which frees the decoded picture; call it when
 * the screen closes or shows another picture.
 */
export function showPictureArt(canvas: HTMLCanvasElement, image: string, options: PictureArtOptions): () => void {
  const source = dataUriBlob(image);
  // Opaque: the compositor copies its pixels without blending them over what lies under.
  const view = canvas.getContext('2d', { alpha: false });
  let ended = false;
  let drawnFor = '';
  let redraw = 0;
  let shown = false;
  // The latest draw wins: one for the window's former size may end after it.
  let latest = 0;
  const fail = () => {
    if (ended || shown) return;
    ended = true;
    options.onFailure();
  };
  const draw = async () => {
    if (!source || !view) return fail();
    const box = { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio || 1 };
    if (box.width * box.height * box.ratio * box.ratio <= (options.aboveDevicePixels ?? -1)) return;
    const key = `${box.width}x${box.height}@${box.ratio}`;
    if (key === drawnFor) return;
    drawnFor = key;
    const mine = (latest += 1);
    let bitmap: ImageBitmap;
    try {
      bitmap = await decodePictureArt(source, pictureBoxSize(box));
    } catch {
      return fail();
    }
    if (ended || mine !== latest) {
      bitmap.close();
      return;
    }
    // Drawn once into the canvas, whose pixels the compositor reads as they are; the bitmap goes.
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    view.drawImage(bitmap, 0, 0);
    bitmap.close();
    if (!shown) options.onShown?.();
    shown = true;
  };
  const onResize = () => {
    window.clearTimeout(redraw);
    redraw = window.setTimeout(() => void draw(), 300);
  };
  // Never before the caller holds the stop: a failure may end the screen's use of the canvas.
  queueMicrotask(() => void draw());
  window.addEventListener('resize', onResize);
  return () => {
    ended = true;
    window.clearTimeout(redraw);
    window.removeEventListener('resize', onResize);
    // Nothing left to show: the canvas lets its pixels go.
    canvas.width = 0;
    canvas.height = 0;
  };
}
