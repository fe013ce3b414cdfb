// The folders' order, and the order of the subfolders inside a folder, as the linter marks it (the rule
// `layers/order` of eslint.config.js): the same judgement as scripts/check_layers.mjs, on a module's text
// as it is typed.
import { ESLint } from 'eslint';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const eslint = new ESLint({ cwd: fileURLToPath(new URL('.', import.meta.url)) });

async function layerMessages(filePath: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath });
  return result.messages.filter((m) => m.ruleId === 'layers/order').map((m) => m.message);
}

describe('the layering lint rule', () => {
  it.each([
    ['prayer/plans.ts', "import { MemoryStorage } from '../frame/test-support/memoryStorage';", 'test support'],
    ['settings/page/page.ts', "export { mountSettings } from '../test-support/harness';", 'test support'],
    ['frame/storage.ts', "import { isJsonObject } from '../prayer/plain';", "folders' order"],
    ['prayer/dates.ts', "export const lazy = () => import('../router');", "folders' order"],
    ['frame/clock.test.ts', "vi.mock('../app/root/files', () => ({}));", "folders' order"],
    ['settings/frame/fields.ts', "import { settingsCards } from '../page/cards';", 'order inside web/settings'],
    ['app/frame/props.ts', "import type { ResponseLogEntry } from '../root/stored';", 'order inside web/app'],
    [
      'strict/countdown/countdown.ts',
      "import { showsGoButton } from '../checkpoint/checkpoint';",
      'order inside web/strict',
    ],
    ['strict/preview.ts', "export { formatCountdown } from './countdown/countdown';", 'order inside web/strict'],
    ['app/day/page.ts', "vi.mock('../AppRoot', () => ({}));", 'order inside web/app'],
  ])('marks %s with %s', async (file, line, why) => {
    const messages = await layerMessages(file, `${line}\n`);
    expect(messages).toHaveLength(1);
    expect(messages[0]).toContain(why);
  });

  it.each([
    ['app/AppRoot.tsx', "import { pageStorage } from '../frame/storage';"],
    ['prayer/times.test.ts', "import { MemoryStorage } from '../frame/test-support/memoryStorage';"],
    ['settings/test-support/browser-entry.ts', "import { PAGE_HOST_CLASSES } from '../../app/page-host/PageHost';"],
    ['router.tsx', "import { AppRoot } from './app/AppRoot';"],
    ['prayer/plain.ts', "import { useState } from 'react';"],
    ['settings/page/cards.ts', "import { buildPlaceCard } from '../place/block';"],
    ['strict/widget/view.ts', "import { showsGoButton } from '../checkpoint/checkpoint';"],
    ['app/AppRoot.tsx', "import { buildDayPage } from './day/page';"],
  ])('lets %s have %s', async (file, line) => {
    expect(await layerMessages(file, `${line}\n`)).toEqual([]);
  });
});
