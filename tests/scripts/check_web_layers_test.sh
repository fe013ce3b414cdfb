#!/usr/bin/env bash
# The page set's import check passes on a copy of web/, and fails, naming the file and line, on each import
# against the folders' order put into that copy; an allowed import put there keeps it passing.
set -euo pipefail
# shellcheck source=tests/scripts/layers_cases.sh
source "$(dirname "$0")/layers_cases.sh"

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  tar -C "$repo" --exclude=web/node_modules --exclude=web/backgrounds/media -cf - web | tar -C "$work/tree" -xf -
}

# file that gets the line | the line | the import it names | expected: pass or fail
run_cases import <<'CASES'
web/frame/storage.ts|import { isJsonObject } from '../prayer/plain';|../prayer/plain|fail
web/prayer/plain.ts|export { mountWindowView } from '../router';|../router|fail
web/prayer/dates.ts|import '../main';|../main|fail
web/backgrounds/library.ts|import type { AppConfig } from '../strict/preview';|../strict/preview|fail
web/strict/preview.ts|const lazy = () => import('../settings/page/page');|../settings/page/page|fail
web/settings/page/page.ts|import { AppRoot } from "../../app/AppRoot";|../../app/AppRoot|fail
web/frame/clock.test.ts|vi.mock('../app/root/files', () => ({}));|../app/root/files|fail
web/backgrounds/styles/index.css|@import '../../strict/dialogs/texts.ts';|../../strict/dialogs/texts.ts|fail
web/app/AppRoot.tsx|import { pageStorage } from '../frame/storage';|../frame/storage|pass
web/settings/page/page.ts|import { recordTexts } from '../../strict/dialogs/texts';|../../strict/dialogs/texts|pass
web/router.tsx|import { AppRoot } from './app/AppRoot';|./app/AppRoot|pass
web/backgrounds/theme.test.ts|import config from '../tailwind.config';|../tailwind.config|pass
web/prayer/plain.ts|import identity from '../../config/identity.json';|../../config/identity.json|pass
web/prayer/plans.ts|import { MemoryStorage } from '../frame/test-support/memoryStorage';|../frame/test-support/memoryStorage|fail
web/settings/page/page.ts|export { mountSettings } from '../test-support/harness';|../test-support/harness|fail
web/router.tsx|import './frame/test-support/bridge.fake';|./frame/test-support/bridge.fake|fail
web/prayer/times.test.ts|import { MemoryStorage } from '../frame/test-support/memoryStorage';|../frame/test-support/memoryStorage|pass
web/settings/test-support/harness.ts|import { MemoryStorage } from '../../frame/test-support/memoryStorage';|../../frame/test-support/memoryStorage|pass
web/frame/storage.test.ts|import { mountSettings } from '../settings/test-support/harness';|../settings/test-support/harness|fail
web/settings/frame/fields.ts|import { settingsCards } from '../page/cards';|../page/cards|fail
web/settings/place/block.ts|import { buildTimingCards } from '../timing/editor';|../timing/editor|fail
web/settings/frame/types.ts|export type { SettingsPageProps } from '../page/page';|../page/page|fail
web/app/frame/props.ts|import type { ResponseLogEntry } from '../root/stored';|../root/stored|fail
web/app/day/page.ts|import { AppRoot } from '../AppRoot';|../AppRoot|fail
web/app/frame/texts.test.ts|vi.mock('../day/page', () => ({}));|../day/page|fail
web/strict/preview.ts|export { formatCountdown } from './countdown/countdown';|./countdown/countdown|fail
web/strict/countdown/countdown.ts|import { showsGoButton } from '../checkpoint/checkpoint';|../checkpoint/checkpoint|fail
web/strict/pause/PauseStrip.tsx|import { chargeCheckpointUnlock } from '../prayer-screen/session';|../prayer-screen/session|fail
web/strict/checkpoint/FloatingGoButton.tsx|import { GoHintWindow } from '../go-hint/GoHintWindow';|../go-hint/GoHintWindow|fail
web/backgrounds/pictures/draw.mjs|import { finalBackground } from '../finalBackground.ts';|../finalBackground.ts|fail
web/settings/page/cards.ts|import { buildPlaceCard } from '../place/block';|../place/block|pass
web/strict/widget/view.ts|import { showsGoButton } from '../checkpoint/checkpoint';|../checkpoint/checkpoint|pass
web/app/AppRoot.tsx|import { buildDayPage } from './day/page';|./day/page|pass
web/settings/frame/fields.test.ts|import { mountSettings } from '../test-support/harness';|../test-support/harness|pass
web/prayer/places.ts|import { migrateConfig } from './config/migrate';|./config/migrate|pass
CASES

# A folder or subfolder the order does not know is refused too.
for folder in extra settings/extra; do
  fresh_copy
  mkdir -p "$work/tree/web/$folder"
  echo "export const x = 1;" >"$work/tree/web/$folder/x.ts"
  if out=$(node "$repo/scripts/check_layers.mjs" "$work/tree" 2>&1) || ! grep -qF "web/$folder/x.ts: unknown folder web/$folder" <<<"$out"; then
    echo "FAIL: an unknown folder web/$folder passed: $out" >&2
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] || exit 1
echo "page layering check: every case as expected"
