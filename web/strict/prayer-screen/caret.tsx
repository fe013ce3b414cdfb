// The challenge input's caret, drawn by the page. The host has the engine's own carets stand still (each
// change of a caret is a frame of the whole window, and the engine's blink falls between the screen's
// other frames); this one blinks on the screen's clock instead: on for a whole second, off for the next,
// counted from the last edit, focus or move of the caret, so each change falls in the render in which the
// screen's count turns and costs no frame of its own.
import { useLayoutEffect, useRef, useState, type RefObject } from 'react';

/** Whether the caret shows at `now`, the screen's clock, when the caret was last placed at `since`. */
export function caretShown(now: number, since: number): boolean {
  const seconds = Math.floor(now / 1000) - Math.floor(since / 1000);
  return seconds <= 0 || seconds % 2 === 0;
}

/**
 * Where a caret at `at` (a collapsed selection) stands in a single-line input whose text is centred: the
 * distance of its left edge from the content box's left, in CSS pixels. `width` measures a text.
 */
export function caretOffset(
  text: string,
  at: number,
  contentWidth: number,
  rtl: boolean,
  width: (text: string) => number,
): number {
  const whole = width(text);
  const before = width(text.slice(0, at));
  const start = (contentWidth - whole) / 2;
  return rtl ? start + whole - before : start + before;
}

interface CaretPlace {
  left: number;
  top: number;
  height: number;
  color: string;
}

let measurer: CanvasRenderingContext2D | null | undefined;
const context = () => {
  if (measurer === undefined) measurer = document.createElement('canvas').getContext('2d');
  return measurer;
};

/**
 * The drawn caret of `input` at the screen's clock `now`: tracks its focus and collapsed selection and
 * renders a one-pixel bar where the engine's caret would stand, shown per caretShown.
 */
export function DrawnCaret({
  input,
  now,
  text,
}: {
  input: RefObject<HTMLInputElement | null>;
  now: number;
  text: string;
}) {
  const [place, setPlace] = useState<CaretPlace | null>(null);
  const [since, setSince] = useState(now);
  const [focused, setFocused] = useState(false);
  const [at, setAt] = useState<number | null>(null);
  const readNow = useRef(() => {});

  useLayoutEffect(() => {
    const el = input.current;
    if (!el) return;
    const read = () => {
      const collapsed = el.selectionStart !== null && el.selectionStart === el.selectionEnd;
      setFocused(document.activeElement === el);
      setAt(collapsed ? el.selectionStart : null);
      // (the caret is placed anew: it shows at once, as the engine's does)
      setSince(Date.now());
    };
    readNow.current = read;
    read();
    // An edit is read once the page has rendered its text (below), not in the input event: state set
    // there, before the field's own handler had taken the key, lost or misplaced keys under fast typing.
    const events = ['focus', 'blur', 'select', 'keyup', 'pointerup'] as const;
    for (const name of events) el.addEventListener(name, read);
    document.addEventListener('selectionchange', read);
    return () => {
      for (const name of events) el.removeEventListener(name, read);
      document.removeEventListener('selectionchange', read);
      readNow.current = () => {};
    };
  }, [input]);

  useLayoutEffect(() => readNow.current(), [text]);

  useLayoutEffect(() => {
    const el = input.current;
    if (!el || at === null) return;
    const style = getComputedStyle(el);
    const px = (value: string) => parseFloat(value) || 0;
    const ctx = context();
    let ascent = px(style.fontSize) * 0.9;
    let descent = px(style.fontSize) * 0.25;
    let width = (_: string) => 0;
    if (ctx) {
      ctx.font = style.font || `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      width = (s: string) => ctx.measureText(s).width;
      const metrics = ctx.measureText(text || '0');
      if (metrics.fontBoundingBoxAscent) ascent = metrics.fontBoundingBoxAscent;
      if (metrics.fontBoundingBoxDescent) descent = metrics.fontBoundingBoxDescent;
    }
    const padLeft = px(style.paddingLeft) + px(style.borderLeftWidth);
    const content = el.clientWidth - px(style.paddingLeft) - px(style.paddingRight);
    const height = ascent + descent;
    const offset = caretOffset(text, at, content, style.direction === 'rtl', width);
    setPlace({
      left: el.offsetLeft + padLeft + Math.round(offset),
      top: el.offsetTop + Math.round((el.offsetHeight - height) / 2),
      height: Math.round(height),
      color: style.color,
    });
  }, [input, text, at]);

  if (!place || !focused || at === null) return null;
  return (
    <span
      className="strict-final-caret"
      aria-hidden="true"
      style={{
        left: place.left,
        top: place.top,
        height: place.height,
        background: place.color,
        visibility: caretShown(now, since) ? 'visible' : 'hidden',
      }}
    />
  );
}
