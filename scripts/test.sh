#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (also under ASan and UBSan), the host's format
# check and clang-tidy, page unit tests, type check, lint and format check, browser tests on the plain page
# set, the fuzz targets for a bounded time, end-to-end tests of the real program under Xvfb, and the
# installers made from the release build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

step() { printf '\n== %s\n' "$*"; }

step "native unit tests"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

step "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
bash tests/native/sanitized.sh

step "host format check (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

step "static analysis of the host (clang-tidy)"
bash scripts/tidy.sh

step "page unit tests"
(cd web && npx vitest run)

step "page type check"
(cd web && npx tsc --noEmit -p .)

step "page lint and format check"
(cd web && npx eslint . && npx prettier --check . "../tests/**/*.mjs" "../tools/**/*.mjs")

if [ -f tests/browser/run.sh ]; then
  step "browser tests (plain page set in chromium)"
  bash tests/browser/run.sh
fi

if [ -f tests/fuzz/run.sh ]; then
  step "fuzz targets (bounded)"
  bash tests/fuzz/run.sh
fi

if [ -f tests/e2e/run.sh ]; then
  step "end-to-end tests (real program under Xvfb)"
  bash tests/e2e/run.sh
fi

step "installers (Debian package and archive: validated, installed in a private namespace, started, purged)"
bash tests/package/check.sh

step "all tests passed"
