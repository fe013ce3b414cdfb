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
web/strict/preview.ts|const lazy = () => import('../settings/frame/page');|../settings/frame/page|fail
web/settings/frame/page.ts|import { AppRoot } from "../../app/AppRoot";|../../app/AppRoot|fail
web/frame/clock.test.ts|vi.mock('../app/root/files', () => ({}));|../app/root/files|fail
web/backgrounds/styles/index.css|@import '../../strict/dialogs/texts.ts';|../../strict/dialogs/texts.ts|fail
web/app/AppRoot.tsx|import { pageStorage } from '../frame/storage';|../frame/storage|pass
web/settings/frame/page.ts|import { recordTexts } from '../../strict/dialogs/texts';|../../strict/dialogs/texts|pass
web/router.tsx|import { AppRoot } from './app/AppRoot';|./app/AppRoot|pass
web/backgrounds/theme.test.ts|import config from '../tailwind.config';|../tailwind.config|pass
web/prayer/plain.ts|import identity from '../../config/identity.json';|../../config/identity.json|pass
web/prayer/plans.ts|import { MemoryStorage } from '../frame/test-support/memoryStorage';|../frame/test-support/memoryStorage|fail
web/settings/frame/page.ts|export { mountSettings } from '../test-support/harness';|../test-support/harness|fail
web/router.tsx|import './frame/test-support/bridge.fake';|./frame/test-support/bridge.fake|fail
web/prayer/times.test.ts|import { MemoryStorage } from '../frame/test-support/memoryStorage';|../frame/test-support/memoryStorage|pass
web/settings/test-support/harness.ts|import { MemoryStorage } from '../../frame/test-support/memoryStorage';|../../frame/test-support/memoryStorage|pass
web/frame/storage.test.ts|import { mountSettings } from '../settings/test-support/harness';|../settings/test-support/harness|fail
CASES

# A folder the order does not know is refused too.
fresh_copy
mkdir -p "$work/tree/web/extra"
echo "export const x = 1;" >"$work/tree/web/extra/x.ts"
if out=$(node "$repo/scripts/check_layers.mjs" "$work/tree" 2>&1) || ! grep -qF "web/extra/x.ts: unknown folder web/extra" <<<"$out"; then
  echo "FAIL: an unknown folder of web/ passed: $out" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "page layering check: every case as expected"
