// Writing into the fixed page templates in place. Text goes in through textContent only, so nothing
// from storage or the user is ever read as markup; every setter tolerates a missing element.

/**
 * Sets the element's text only when it differs. An element holding one text node keeps it and takes the
 * new text in place: the engine then lays the text out again without restyling anything, which is what
 * the pages' clocks do every second.
 */
export function setTextIfChanged(el: Element | null | undefined, text: string): void {
  if (!el || el.textContent === text) return;
  const only = el.firstChild;
  if (text !== '' && only !== null && only === el.lastChild && only.nodeType === Node.TEXT_NODE) {
    (only as Text).data = text;
  } else el.textContent = text;
}

export const ICON_CLASS = 'material-symbols-outlined';

/**
 * Replaces the words of an element that may carry an icon glyph beside them: its last direct text child
 * that is not blank, else its last child element that is not an icon, else the element itself.
 */
export function setLastText(el: Element | null | undefined, text: string): void {
  if (!el) return;
  const nodes = [...el.childNodes];
  for (let i = nodes.length - 1; i >= 0; i -= 1) {
    const node = nodes[i];
    if (node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() !== '') {
      if (node.textContent !== text) node.textContent = text;
      return;
    }
  }
  const children = [...el.children].filter((child) => !child.classList.contains(ICON_CLASS));
  setTextIfChanged(children.length > 0 ? children[children.length - 1] : el, text);
}

export function setAttrIfChanged(el: Element | null | undefined, name: string, value: string): void {
  if (el && el.getAttribute(name) !== value) el.setAttribute(name, value);
}

/** Shows or hides an element through its `hidden` attribute. */
export function setHidden(el: Element | null | undefined, hidden: boolean): void {
  if (el && el.hasAttribute('hidden') !== hidden) el.toggleAttribute('hidden', hidden);
}

/** Makes an element from a tag, classes and text (never markup). */
export function make<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className = '',
  text?: string,
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

const numberFormat = new Intl.NumberFormat('ar-EG', { useGrouping: false });

/** A count inside running Arabic text: Arabic-Indic digits. */
export function arabicNumber(value: number): string {
  return numberFormat.format(value);
}

// A count in Arabic-Indic digits right after a middle dot: beside the dot the digit reads as if a zero
// stood next to it ("· ٤" as "٤٠").
const COUNT_AFTER_DOT = /( · )([\u0660-\u0669]+)/g;

export const COUNT_PILL_CLASS = 'count-pill';

/**
 * Sets the element's text (only when it differs) with every count in Arabic-Indic digits that follows
 * " · " in a pill of its own, so that it stands apart from the dot; the text itself stays the same.
 */
export function setTextWithCounts(el: Element | null | undefined, text: string): void {
  if (!el || el.textContent === text) return;
  const parts: (string | Node)[] = [];
  let from = 0;
  for (const match of text.matchAll(COUNT_AFTER_DOT)) {
    const at = (match.index ?? 0) + match[1].length;
    parts.push(text.slice(from, at), make('span', COUNT_PILL_CLASS, match[2]));
    from = at + match[2].length;
  }
  parts.push(text.slice(from));
  el.replaceChildren(...parts.filter((part) => part !== ''));
}
