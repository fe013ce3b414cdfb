// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { PLAIN_BROWSER_HOLD, useAdhanHold } from './adhanHold';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function heldIn(desktop: boolean): boolean[] {
  const seen: boolean[] = [];
  function Probe() {
    seen.push(useAdhanHold(desktop));
    return null;
  }
  const root = createRoot(document.createElement('div'));
  act(() => root.render(<Probe />));
  act(() => root.unmount());
  return seen;
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[PLAIN_BROWSER_HOLD];
});

describe('the hold on real adhans outside the desktop program', () => {
  it.each([
    ['a plain browser without the global', false, undefined, false],
    ['a plain browser whose test set the global', false, true, true],
    ['a plain browser with another value', false, 'true', false],
  ])('%s', (_name, desktop, global, expected) => {
    if (global !== undefined) (globalThis as Record<string, unknown>)[PLAIN_BROWSER_HOLD] = global;
    const seen = heldIn(desktop);
    // never a different answer on the first render than after the effect
    expect(new Set(seen)).toEqual(new Set([expected]));
  });
});
