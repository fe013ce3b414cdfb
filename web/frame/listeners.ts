// Registering a host listener from a view that may go away before the registration resolves.

export type Removal = () => void | Promise<void>;

function runRemoval(remove: Removal): void {
  try {
    const result = remove();
    if (result instanceof Promise) result.catch(() => {});
  } catch {
    // the listener is gone either way
  }
}

/**
 * Starts `register` now and returns the view's clean-up. A removal function that arrives after the
 * clean-up ran is called at once, so no listener outlives its view. A failed registration is dropped
 * (or handed to `onError`). Fits a React effect: `useEffect(() => registerListener(...), [])`.
 */
export function registerListener(register: () => Promise<Removal>, onError?: (error: unknown) => void): () => void {
  let gone = false;
  let removal: Removal | null = null;
  let pending: Promise<Removal>;
  try {
    pending = register();
  } catch (error) {
    pending = Promise.reject(error);
  }
  pending.then(
    (remove) => {
      if (gone) runRemoval(remove);
      else removal = remove;
    },
    (error) => {
      if (!gone) onError?.(error);
    },
  );
  return () => {
    if (gone) return;
    gone = true;
    if (removal) {
      const remove = removal;
      removal = null;
      runRemoval(remove);
    }
  };
}
