// The program's Arabic name and version on the pages are the identity file's: no page source writes the
// name out (a word that merely starts with it, as in the header's tagline, is another word).
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import identity from '../../config/identity.json';
import { appVersion, arabicName } from './identity';

const web = fileURLToPath(new URL('..', import.meta.url));

function sources(folder = web): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return ['node_modules', 'test-support'].includes(entry.name) ? [] : sources(path);
    const rel = relative(web, path);
    return /\.(ts|tsx|html)$/.test(rel) && !/\.test\.tsx?$|\.generated\.ts$/.test(rel) ? [rel] : [];
  });
}

describe('identity on the pages', () => {
  it('reads the name and version from the identity file', () => {
    expect(arabicName).toBe(identity.arabicName);
    expect(appVersion).toBe(identity.version);
  });

  it('has no source that writes the name out', () => {
    const name = new RegExp(`${identity.arabicName}(?!\\p{L})`, 'u');
    expect(sources().filter((rel) => name.test(readFileSync(join(web, rel), 'utf8')))).toEqual([]);
  });
});
