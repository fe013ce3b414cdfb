import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { allWindowLabels } from './labels';
import { routeWindow } from './router';

// The host's window table: each window's label and the address its page loads.
const table = readFileSync(new URL('../../config/window_definitions.cpp', import.meta.url), 'utf8');
const windows = [...table.matchAll(/make\("([^"]+)",\s*"index\.html(\?[^"]*)?"/g)].map((m) => ({
  label: m[1],
  search: m[2] ?? '',
}));

describe('routes against the host window table', () => {
  it('names the same seven windows, in the same order', () => {
    expect(windows.map((w) => w.label)).toEqual([...allWindowLabels]);
  });

  it.each(windows)('the address of $label mounts the view of $label', ({ label, search }) => {
    expect(routeWindow(search)).toBe(label);
  });
});
