// Puts a class on the page root or the body while a view is mounted.
import { useEffect } from 'react';

export function useDocumentClass(target: 'root' | 'body', cls: string, removeOnUnmount = true): void {
  useEffect(() => {
    const el = target === 'root' ? document.documentElement : document.body;
    el.classList.add(cls);
    return removeOnUnmount ? () => el.classList.remove(cls) : undefined;
  }, [target, cls, removeOnUnmount]);
}
