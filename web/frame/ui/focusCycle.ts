// Tab and Shift+Tab inside a modal box: the controls that can be reached are those not folded away in a
// closed disclosure (a closed disclosure's own title stays reachable); the ends wrap, and from the box
// itself Tab goes to the first control and Shift+Tab to the last.

/** The controls of the box that Tab may reach, in document order. */
export function reachableControls(box: HTMLElement, selector: string): HTMLElement[] {
  // Sorted: a selector list's matches may come grouped by its parts (as in the unit tests' DOM).
  const matches = Array.from(box.querySelectorAll<HTMLElement>(selector)).sort((a, b) =>
    a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1,
  );
  return matches.filter((control) => {
    for (let node = control.parentElement; node && node !== box; node = node.parentElement) {
      if (node instanceof HTMLDetailsElement && !node.open) {
        const ownTitle = control.tagName === 'SUMMARY' && control.parentElement === node;
        if (!ownTitle) return false;
      }
    }
    return !(control as HTMLButtonElement).disabled;
  });
}

/** Moves the focus on Tab at either end (or from the box); returns whether it did. */
export function cycleFocus(event: KeyboardEvent, box: HTMLElement, selector: string): boolean {
  if (event.key !== 'Tab') return false;
  const ring = reachableControls(box, selector);
  if (ring.length === 0) {
    event.preventDefault();
    box.focus();
    return true;
  }
  const active = document.activeElement as HTMLElement | null;
  const index = active ? ring.indexOf(active) : -1;
  const outside = index === -1;
  let next: HTMLElement | null = null;
  if (event.shiftKey && (outside || index === 0)) next = ring[ring.length - 1];
  else if (!event.shiftKey && (outside || index === ring.length - 1)) next = ring[0];
  if (!next) return false;
  event.preventDefault();
  next.focus();
  return true;
}
