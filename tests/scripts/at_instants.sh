#!/usr/bin/env bash
# Runs the page unit tests and the browser tests at fixed instants and machine zones and says which fail.
# The page unit tests run under libfaketime (Debian's faketime): the process clock starts at the instant
# and runs on, the steady clock is left alone. The browser tests set the pages' clock to the instant
# (SALVEK_PAGE_NOW, see tests/browser/browser.mjs), since chromium under libfaketime slows to a crawl.
#
#   bash tests/scripts/at_instants.sh                      # every case below, both suites
#   bash tests/scripts/at_instants.sh cairo-2030 auckland  # the named cases
#   SUITES=browser bash tests/scripts/at_instants.sh ...   # only the browser tests (or SUITES=units)
#   JOBS=2 bash tests/scripts/at_instants.sh               # cases side by side (default: one at a time)
#   VITEST_ARGS=--maxWorkers=2 bash tests/scripts/at_instants.sh   # more options for vitest
#   BROWSER_TESTS="tests/browser/a.test.mjs ..." bash ...  # these browser test files only
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

# name, instant, machine zone. An ordinary day (a Wednesday in November, no clock change near), the night
# of Cairo's spring change (2027-04-30 00:00 becomes 01:00) and two machine zones far from the place's:
# Auckland a calendar day ahead, St John's a half-hour offset behind.
cases=(
  "cairo-0200 2026-11-18T02:00:00+02:00 Etc/UTC"
  "cairo-1430 2026-11-18T14:30:00+02:00 Etc/UTC"
  "cairo-2030 2026-11-18T20:30:00+02:00 Etc/UTC"
  "cairo-2359 2026-11-18T23:59:30+02:00 Etc/UTC"
  "spring-before 2027-04-29T23:59:30+02:00 Etc/UTC"
  "spring-after 2027-04-30T01:00:30+03:00 Etc/UTC"
  "auckland 2026-11-18T20:30:00+02:00 Pacific/Auckland"
  "st-johns 2026-11-18T23:59:30+02:00 America/St_Johns"
)
suites="${SUITES:-units browser}"
jobs="${JOBS:-1}"

case_of() {
  local c
  for c in "${cases[@]}"; do
    [ "${c%% *}" = "$1" ] && { echo "$c"; return 0; }
  done
  return 1
}

chosen=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    c="$(case_of "$name")" || { echo "no case named $name" >&2; exit 2; }
    chosen+=("$c")
  done
else
  chosen=("${cases[@]}")
fi

if [[ " $suites " == *" units "* ]]; then
  command -v faketime >/dev/null || { echo "faketime is missing: run scripts/setup.sh" >&2; exit 1; }
fi
if [[ " $suites " == *" browser "* ]]; then
  [ -f dist/index.html ] || { echo "dist/index.html is missing: build the page set first" >&2; exit 1; }
fi

read -ra browser_tests <<<"${BROWSER_TESTS:-$(echo tests/browser/*.test.mjs)}"

logs="${AT_INSTANTS_LOGS:-$(mktemp -d)}"
mkdir -p "$logs"

# Runs one case's suites; writes <case>.<suite>.rc beside each log (0 when it passed).
run_case() {
  local name="$1" instant="$2" zone="$3" at offset
  at="$(date -d "$instant" +%s)" || return 1
  if [[ " $suites " == *" units "* ]]; then
    # An offset from the present, not a local date and time: it means one instant in every zone.
    offset=$((at - $(date +%s)))
    [ "$offset" -ge 0 ] && offset="+$offset"
    local extra=()
    read -ra extra <<<"${VITEST_ARGS:-}"
    (cd web && TZ="$zone" FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$offset" \
      npx vitest run --reporter=dot "${extra[@]}") >"$logs/$name.units.log" 2>&1
    echo $? >"$logs/$name.units.rc"
  fi
  if [[ " $suites " == *" browser "* ]]; then
    TZ="$zone" SALVEK_PAGE_NOW="$instant" \
      node --test --test-concurrency=1 "${browser_tests[@]}" >"$logs/$name.browser.log" 2>&1
    echo $? >"$logs/$name.browser.rc"
  fi
}

running=0
for c in "${chosen[@]}"; do
  read -r name instant zone <<<"$c"
  printf '%s: %s, machine zone %s\n' "$name" "$instant" "$zone"
  run_case "$name" "$instant" "$zone" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
printf '\n%-14s %-7s %s\n' case suite result
for c in "${chosen[@]}"; do
  read -r name _ _ <<<"$c"
  for suite in $suites; do
    log="$logs/$name.$suite.log"
    if [ "$(cat "$logs/$name.$suite.rc" 2>/dev/null)" = 0 ]; then
      printf '%-14s %-7s passed\n' "$name" "$suite"
    else
      failed=1
      printf '%-14s %-7s FAILED (%s)\n' "$name" "$suite" "$log"
      # the failing tests' names: vitest's FAIL lines, node's "not ok" lines
      sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^ *FAIL |^not ok ' | sort -u | head -20 | sed 's/^/    /'
      # One case of one suite (as the full run starts them): its whole log.
      if [ ${#chosen[@]} -eq 1 ] && [ "$suites" = browser ]; then cat "$log"; fi
    fi
  done
done
exit "$failed"
