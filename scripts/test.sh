#!/usr/bin/env bash
# Sets up, builds and runs every test, then checks the installers. The tests are one ctest project
# (tests/run/CMakeLists.txt, configured in build/run) run by one `ctest` call: native unit tests (also
# under ASan and UBSan), the host's format check and clang-tidy, page unit tests, type check, lint and
# format check, browser tests on the plain page set (again with the pages' clock at a fixed instant), the
# fuzz targets for a bounded time, end-to-end tests of the real program under Xvfb, the desktop tests, and
# the release build the installers are made from. Ends with each step's time, the machine's cores and
# its load, and ctest's summary line.
#
#   bash scripts/test.sh           # the full run (CI)
#   bash scripts/test.sh --quick   # local work: every step, but clang-tidy, the page unit tests, the
#                                  # browser and end-to-end tests on what changed since QUICK_BASE
#                                  # (default main) only, and the fuzz targets 10 s each
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

# Each step's time as it ends, and all of them at the end (also when a step fails), then ctest's summary.
times=()
current=""
begun=$SECONDS
load_at_start="$(uptime)"
ctest_log="$(mktemp)"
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
  printf '%4dm%02ds  in all%s\n' $((total / 60)) $((total % 60)) "$([ "$quick" = 0 ] || echo " (--quick)")"
  printf '%s cores; load at the start: %s\n' "$(nproc)" "${load_at_start##*load average: }"
  printf '         load at the end:   %s\n' "$(uptime | sed 's/.*load average: //')"
  grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n 1 || true
  rm -f "$ctest_log"
}
trap summary EXIT
step() {
  end_step
  current="$*"
  step_begun=$SECONDS
  printf '\n== %s\n' "$*"
}

# --quick: the files changed since QUICK_BASE (committed, staged, unstaged and new ones).
changed=()
if [ "$quick" = 1 ]; then
  base="$(git merge-base HEAD "${QUICK_BASE:-main}" 2>/dev/null || git rev-parse HEAD)"
  mapfile -t changed < <({
    git diff --name-only "$base"
    git ls-files --others --exclude-standard
  } | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
  printf 'quick run: %d files changed since %s\n' "${#changed[@]}" "$(git rev-parse --short "$base")"
fi
# The changed files matching a pattern as a CMake list (--quick); ALL in the full run.
changed_like() {
  [ "$quick" = 1 ] || { echo ALL; return 0; }
  local f out=()
  for f in "${changed[@]}"; do [[ "$f" =~ $1 ]] && out+=("$f"); done
  (IFS=';'; echo "${out[*]}")
}

step "setup"
bash scripts/setup.sh

step "build (page set, test build)"
bash scripts/build.sh pages test

# The browser tests' second run: the pages' clock after isha, where the selected journey is already
# tomorrow's, or the afternoon when the run itself is in the evening.
witness=cairo-2030
[ "$(TZ=Africa/Cairo date +%H)" -lt 19 ] || witness=cairo-1430
jobs=$(nproc)
step "tests (ctest, $jobs cores)"
cmake -S tests/run -B build/run -DSALVEK_JOBS="$jobs" -DSALVEK_WITNESS="$witness" \
  -DSALVEK_FUZZ_SECONDS="$([ "$quick" = 1 ] && echo 10 || echo 60)" \
  -DSALVEK_VITEST_CHANGED="$([ "$quick" = 1 ] && echo "$base" || true)" \
  -DSALVEK_TIDY_FILES="$(changed_like '^(src|config)/.*\.cpp$')" \
  -DSALVEK_BROWSER_FILES="$(changed_like '^tests/browser/.*\.test\.mjs$')" \
  -DSALVEK_E2E_FILES="$(changed_like '^tests/e2e/.*\.e2e\.mjs$')" \
  -DSALVEK_DESKTOP_FILES=ALL >/dev/null
# Four tests at once, more on a machine of more than eight cores: most of them wait on their pages,
# and those that time what a page does want the cores that are left.
parallel=$((jobs / 2 > 4 ? jobs / 2 : 4))
ctest --test-dir build/run -j "$parallel" --resource-spec-file "$PWD/build/run/resources.json" \
  --output-on-failure 2>&1 | tee "$ctest_log"

step "installers (Debian package and archive: validated, installed in a private namespace, started, purged)"
bash tests/package/check.sh

end_step
printf '\n== all tests passed\n'
