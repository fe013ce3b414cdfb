import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { allWindowLabels } from './frame/labels';
import { routeWindow } from './router';

// The host's window table: each window's label (through the host's label constants) and the address its
// page loads.
const source = (path: string) => readFileSync(new URL(`../${path}`, import.meta.url), 'utf8');
const constants = new Map(
  [...source('src/commands/window_labels.h').matchAll(/constexpr char (k\w+)\[\] = "([^"]+)"/g)].map((m) => [
    `labels::${m[1]}`,
    m[2],
  ]),
);
const windows = [
  ...source('config/window_definitions.cpp').matchAll(/make\((labels::k\w+),\s*"index\.html(\?[^"]*)?"/g),
].map((m) => ({ label: constants.get(m[1]), search: m[2] ?? '' }));

describe('routes against the host window table', () => {
  it('names the same seven windows, in the same order', () => {
    expect(windows.map((w) => w.label)).toEqual([...allWindowLabels]);
  });

  it.each(windows)('the address of $label mounts the view of $label', ({ label, search }) => {
    expect(routeWindow(search)).toBe(label);
  });
});
