#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (also under ASan and UBSan), the host's format
# check and clang-tidy, page unit tests, type check, lint and format check, browser tests on the plain page
# set (again with the pages' clock at a fixed instant), the fuzz targets for a bounded time, end-to-end
# tests of the real program under Xvfb, and the installers made from the release build. Prints each
# step's time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each step's time as it ends, and all of them at the end (also when a step fails).
times=()
current=""
begun=$SECONDS
end_step() {
  [ -n "$current" ] || return 0
  local took=$((SECONDS - step_begun))
  times+=("$(printf '%4dm%02ds  %s' $((took / 60)) $((took % 60)) "$current")")
  printf '== %s: %dm%02ds\n' "$current" $((took / 60)) $((took % 60))
  current=""
}
summary() {
  local rc=$?
  end_step
  local total=$((SECONDS - begun))
  printf '\n== step times%s\n' "$([ "$rc" -eq 0 ] || echo " (stopped by a failure)")"
  printf '%s\n' "${times[@]}"
  printf '%4dm%02ds  in all\n' $((total / 60)) $((total % 60))
}
trap summary EXIT
step() {
  end_step
  current="$*"
  step_begun=$SECONDS
  printf '\n== %s\n' "$*"
}

step "setup"
bash scripts/setup.sh

step "build"
bash scripts/build.sh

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

  # Once more with the pages' clock at another hour of the place's day: after isha, where the selected
  # journey is already tomorrow's, or the afternoon when the run itself is in the evening.
  witness=cairo-2030
  hour=$(TZ=Africa/Cairo date +%H)
  if [ "$hour" -ge 19 ]; then witness=cairo-1430; fi
  step "browser tests at a fixed instant ($witness)"
  SUITES=browser bash tests/scripts/at_instants.sh "$witness"
fi

if [ -f tests/fuzz/run.sh ]; then
  step "fuzz targets (bounded)"
  bash tests/fuzz/run.sh
fi

if [ -f tests/e2e/run.sh ]; then
  step "end-to-end tests (real program under Xvfb)"
  bash tests/e2e/run.sh
fi

step "desktop checks (the program on mutter and kwin_wayland with XWayland)"
bash tests/desktops/run.sh

step "installers (Debian package and archive: validated, installed in a private namespace, started, purged)"
bash tests/package/check.sh

end_step
printf '\n== all tests passed\n'
