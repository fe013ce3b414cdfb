// Focus of a modal dialog: the box takes the focus when the dialog opens, and when it closes the focus
// goes back to the element that had it (or to a fallback). Tab within the box is focusCycle.ts's.
import { useEffect, useRef, type RefObject } from 'react';

export function useModalFocus(box: RefObject<HTMLElement | null>, fallback?: () => HTMLElement | null): void {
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
}
