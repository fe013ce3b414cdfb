// Focus of a modal dialog: the box takes the focus when the dialog opens, Tab and Shift+Tab stay inside
// it, and when it closes the focus goes back to the element that had it (or to a fallback).
import { useEffect, useRef, type KeyboardEvent, type RefObject } from 'react';

export function useModalFocus(
  box: RefObject<HTMLElement | null>,
  fallback?: () => HTMLElement | null,
): (event: KeyboardEvent<HTMLElement>, focusable: string) => void {
  const fallbackRef = useRef(fallback);
  useEffect(() => {
    fallbackRef.current = fallback;
  });
  useEffect(() => {
    const opener = document.activeElement as HTMLElement | null;
    box.current?.focus();
    return () => {
      const back = opener && opener !== document.body && opener.isConnected ? opener : fallbackRef.current?.();
      back?.focus();
    };
  }, [box]);

  return (event, focusable) => {
    if (event.key !== 'Tab' || !box.current) return;
    // In document order, whatever order the selector list's parts give.
    const ring = Array.from(box.current.querySelectorAll<HTMLElement>(focusable)).sort((a, b) =>
      a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1,
    );
    if (ring.length === 0) return;
    const first = ring[0];
    const last = ring[ring.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === box.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || active === box.current)) {
      event.preventDefault();
      first.focus();
    }
  };
}
