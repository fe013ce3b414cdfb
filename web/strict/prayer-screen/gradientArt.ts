// The light looks of the prayer screen (sage, cream) drawn once into a picture of their own, so that the
// drift moves a layer the compositor keeps instead of painting the card's gradients again at each step
// (a radial gradient costs tens of nanoseconds a device pixel in the engine's software raster).
//
// The picture holds the whole 180 % gradient box of the card's moving background at a quarter of the
// device resolution on each side: the gradients change by a colour level in a few hundred device
// pixels, so the picture, sampled without smoothing, shows what the card's own background shows.

import { GRADIENT_SIZE, type WindowBox } from './drift';

/** `linear-gradient(<angle>deg, from, to)` */
export interface LinearLayer {
  kind: 'linear';
  angleDeg: number;
  from: string;
  to: string;
}

/** `radial-gradient(circle at top right, color, transparent <end>)`: a farthest-corner circle. */
export interface CornerRadialLayer {
  kind: 'radial';
  color: string;
  /** Where the colour has faded out, a fraction of the radius. */
  end: number;
}

export type GradientLayer = LinearLayer | CornerRadialLayer;

/** The looks' layers, the top one first, as the card's background lists them (prayer-screen.css). */
export const GRADIENT_LOOKS: Readonly<Record<string, readonly GradientLayer[]>> = {
  sage: [{ kind: 'linear', angleDeg: 135, from: '#f0f7f3', to: '#faf8f5' }],
  cream: [
    { kind: 'radial', color: '#eee8dc55', end: 0.7 },
    { kind: 'linear', angleDeg: 135, from: '#fffdf9', to: '#f6f0e6' },
  ],
};

const lookLayers = (look: string) =>
  Object.prototype.hasOwnProperty.call(GRADIENT_LOOKS, look) ? GRADIENT_LOOKS[look] : undefined;

/** A plain colour of the look (its bottom gradient's end), for what lies under its drawn picture. */
export function gradientBase(look: string): string {
  const layers = lookLayers(look);
  const bottom = layers?.[layers.length - 1];
  return bottom?.kind === 'linear' ? bottom.to : '';
}

/** The CSS text of a look's background, as prayer-screen.css writes it. */
export function gradientCss(layers: readonly GradientLayer[]): string {
  return layers
    .map((l) =>
      l.kind === 'linear'
        ? `linear-gradient(${l.angleDeg}deg, ${l.from}, ${l.to})`
        : `radial-gradient(circle at top right, ${l.color}, transparent ${l.end * 100}%)`,
    )
    .join(', ');
}

/** The gradient line of a CSS linear gradient at `angleDeg` over a `width` by `height` box. */
export function linearGradientLine(angleDeg: number, width: number, height: number) {
  const a = (angleDeg * Math.PI) / 180;
  const dx = Math.sin(a);
  const dy = -Math.cos(a);
  const half = (Math.abs(width * dx) + Math.abs(height * dy)) / 2;
  return {
    x0: width / 2 - dx * half,
    y0: height / 2 - dy * half,
    x1: width / 2 + dx * half,
    y1: height / 2 + dy * half,
  };
}

/** `#rrggbbaa` with its alpha set to 0: the CSS `transparent` end of a fade, in premultiplied terms. */
const faded = (hex: string) => `${hex.slice(0, 7)}00`;

/** Paints the layers over a `width` by `height` canvas, bottom layer first. */
export function paintGradientLook(
  context: CanvasRenderingContext2D,
  layers: readonly GradientLayer[],
  width: number,
  height: number,
): void {
  for (const layer of [...layers].reverse()) {
    let gradient: CanvasGradient;
    if (layer.kind === 'linear') {
      const { x0, y0, x1, y1 } = linearGradientLine(layer.angleDeg, width, height);
      gradient = context.createLinearGradient(x0, y0, x1, y1);
      gradient.addColorStop(0, layer.from);
      gradient.addColorStop(1, layer.to);
    } else {
      gradient = context.createRadialGradient(width, 0, 0, width, 0, Math.hypot(width, height));
      gradient.addColorStop(0, layer.color);
      gradient.addColorStop(layer.end, faded(layer.color));
    }
    context.fillStyle = gradient;
    context.fillRect(0, 0, width, height);
  }
}

/** The picture's size in pixels for a window: the 180 % box at a quarter of the device pixels a side. */
export function gradientArtSize(box: WindowBox): { width: number; height: number } {
  const side = (css: number) => Math.max(1, Math.round((css * GRADIENT_SIZE * box.ratio) / 4));
  return { width: side(box.width), height: side(box.height) };
}

/**
 * Draws the look into a picture for the window and resolves with its object URL (the caller revokes it),
 * or with null when the look is not a light gradient or the page cannot draw.
 */
export async function gradientArtUrl(look: string, box: WindowBox): Promise<string | null> {
  const layers = lookLayers(look);
  if (!layers) return null;
  const { width, height } = gradientArtSize(box);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return null;
  paintGradientLook(context, layers, width, height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  return blob ? URL.createObjectURL(blob) : null;
}
