// The faces the day page sets its first screen in. The main window asks for them as soon as it knows its
// view, while the view's code is still loading, so that they are there for the page's first layout: text
// laid out before its face has arrived is set in a system font first (a font lookup for each script) and
// laid out again once the face is there.
export const dayPageFonts = [
  '400 1em Alexandria',
  '600 1em Alexandria',
  '700 1em Alexandria',
  '800 1em Alexandria',
  '400 1em Amiri',
  '400 1em "Material Symbols Outlined"',
] as const;

// A letter of each subset of the text faces (Arabic and Latin), so that both are loaded.
const subsetSample = 'بa';

/** Starts the day page's fonts loading; a face that fails to load stays on the page's fallback. */
export function loadDayPageFonts(fonts: Pick<FontFaceSet, 'load'> | undefined = globalThis.document?.fonts): void {
  if (!fonts) return;
  for (const font of dayPageFonts) fonts.load(font, subsetSample).catch(() => undefined);
}
