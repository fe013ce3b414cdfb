#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit tests (also under ASan and UBSan), the host's format
# check and clang-tidy, page unit tests, type check, lint and format check, browser tests on the plain page
# set (again with the pages' clock at a fixed instant), the fuzz targets for a bounded time, end-to-end
# tests of the real program under Xvfb, the desktop tests when they are there, and the installers made
# from the release build. Prints each step's time, the machine's cores and its load.
#
#   bash scripts/test.sh           # the full run (CI)
#   bash scripts/test.sh --quick   # local work: every step, but clang-tidy, the page unit tests, the
#                                  # browser and end-to-end tests on what changed since QUICK_BASE
#                                  # (default main) only, and the fuzz targets 10 s each
#
# The steps that keep the cores busy without needing a display (the sanitized build and its tests,
# clang-tidy, the release build) run one after the other in the background at a lower priority, next to
# the steps that mostly wait on their pages (browser and end-to-end tests); each is reported where the run
# first needs it.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: bash scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

# Each step's time as it ends, and all of them at the end (also when a step fails).
times=()
current=""
begun=$SECONDS
load_at_start="$(uptime)"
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
  # A background step still running when a step failed goes with the run.
  [ -z "$queue_pid" ] || kill -- "-$queue_pid" 2>/dev/null || true
  local total=$((SECONDS - begun))
  printf '\n== step times%s\n' "$([ "$rc" -eq 0 ] || echo " (stopped by a failure)")"
  printf '%s\n' "${times[@]}"
  printf '%4dm%02ds  in all%s\n' $((total / 60)) $((total % 60)) "$([ "$quick" = 0 ] || echo " (--quick)")"
  printf '%s cores; load at the start: %s\n' "$(nproc)" "${load_at_start##*load average: }"
  printf '         load at the end:   %s\n' "$(uptime | sed 's/.*load average: //')"
}
queue_pid=""
trap summary EXIT
step() {
  end_step
  current="$*"
  step_begun=$SECONDS
  printf '\n== %s\n' "$*"
}

# The background steps: "name|command" rows run in order, each writing its output to <n>.log and its
# exit code and seconds to <n>.end. setsid makes the queue a process group of its own, so it can be
# stopped whole.
queue_dir="$(mktemp -d)"
queue=()
run_queue() {
  local i=0 item started
  for item in "$@"; do
    started=$SECONDS
    nice -n 10 bash -c "${item#*|}" >"$queue_dir/$i.log" 2>&1
    echo "$? $((SECONDS - started))" >"$queue_dir/$i.end"
    i=$((i + 1))
  done
}
start_queue() {
  end_step
  queue=("$@")
  printf '\n== in the background, one after the other: %s\n' "$(IFS=';'; echo "${queue[*]%%|*}")"
  setsid bash -c "queue_dir=$queue_dir; $(declare -f run_queue); run_queue \"\$@\"" queue "$@" &
  queue_pid=$!
}
# Waits for a background step (by name), prints its output and time, and fails when it failed.
join_queue() {
  local i item n=-1 rc took
  for i in "${!queue[@]}"; do [ "${queue[$i]%%|*}" = "$1" ] && n=$i; done
  [ "$n" -ge 0 ] || { echo "no background step named $1" >&2; return 1; }
  end_step
  printf '\n== %s (in the background; waiting for it)\n' "$1"
  local waited=$SECONDS
  while [ ! -f "$queue_dir/$n.end" ]; do
    kill -0 "$queue_pid" 2>/dev/null || { sleep 1; [ -f "$queue_dir/$n.end" ] || { echo "the background steps stopped" >&2; return 1; }; }
    sleep 1
  done
  cat "$queue_dir/$n.log"
  read -r rc took <"$queue_dir/$n.end"
  times+=("$(printf '%4dm%02ds  %s (in the background; waited %ds for it)' $((took / 60)) $((took % 60)) "$1" $((SECONDS - waited)))")
  printf '== %s: %dm%02ds\n' "$1" $((took / 60)) $((took % 60))
  [ "$rc" = 0 ] || { echo "$1 failed" >&2; return 1; }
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
# The changed files matching a pattern (--quick; the full run takes every file instead).
changed_like() {
  local f
  for f in "${changed[@]}"; do [[ "$f" =~ $1 ]] && echo "$f"; done
  return 0
}

step "setup"
bash scripts/setup.sh

step "build (page set, test build)"
bash scripts/build.sh pages test

tidy_command="bash scripts/tidy.sh"
if [ "$quick" = 1 ]; then
  mapfile -t tidy_files < <(changed_like '^(src|config)/.*\.cpp$')
  tidy_command+=" build/test ${tidy_files[*]@Q}"
  [ ${#tidy_files[@]} -gt 0 ] || tidy_command="echo 'no changed host sources'"
fi
start_queue \
  "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)|bash tests/native/sanitized.sh" \
  "static analysis of the host (clang-tidy)|$tidy_command" \
  "build (release)|bash scripts/build.sh release"

step "native unit tests"
ctest --test-dir build/test --output-on-failure -j "$(nproc)"

step "host format check (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

step "page unit tests$([ "$quick" = 0 ] || echo " (those the changes reach)")"
if [ "$quick" = 1 ]; then
  (cd web && npx vitest run --changed "$base" --passWithNoTests)
else
  (cd web && npx vitest run)
fi

step "page type check"
(cd web && npx tsc --noEmit -p .)

step "page lint and format check"
(cd web && npx eslint . && npx prettier --check . "../tests/**/*.mjs" "../tools/**/*.mjs")

if [ -f tests/browser/run.sh ]; then
  browser_files=(tests/browser/*.test.mjs)
  if [ "$quick" = 1 ]; then mapfile -t browser_files < <(changed_like '^tests/browser/.*\.test\.mjs$'); fi
  step "browser tests (plain page set in chromium)"
  if [ ${#browser_files[@]} -gt 0 ]; then bash tests/browser/run.sh "${browser_files[@]}"; else echo "no changed browser tests"; fi

  # Once more with the pages' clock at another hour of the place's day: after isha, where the selected
  # journey is already tomorrow's, or the afternoon when the run itself is in the evening. Only the files
  # whose results can depend on the instant: every file but those marked "@any-instant" in their opening
  # comment (docs/CONTRIBUTING.md, Tests).
  witness=cairo-2030
  hour=$(TZ=Africa/Cairo date +%H)
  if [ "$hour" -ge 19 ]; then witness=cairo-1430; fi
  instant_files=()
  for f in "${browser_files[@]}"; do head -n 12 "$f" | grep -q '@any-instant' || instant_files+=("$f"); done
  step "browser tests at a fixed instant ($witness; ${#instant_files[@]} of ${#browser_files[@]} files)"
  if [ ${#instant_files[@]} -gt 0 ]; then
    SUITES=browser BROWSER_TESTS="${instant_files[*]}" bash tests/scripts/at_instants.sh "$witness"
  fi
fi

join_queue "native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"

if [ -f tests/fuzz/run.sh ]; then
  step "fuzz targets (bounded$([ "$quick" = 0 ] || echo ", 10 s each"))"
  if [ "$quick" = 1 ]; then FUZZ_SECONDS=10 bash tests/fuzz/run.sh; else bash tests/fuzz/run.sh; fi
fi

if [ -f tests/e2e/run.sh ]; then
  e2e_files=(tests/e2e/*.e2e.mjs)
  if [ "$quick" = 1 ]; then mapfile -t e2e_files < <(changed_like '^tests/e2e/.*\.e2e\.mjs$'); fi
  step "end-to-end tests (real program under Xvfb)"
  if [ ${#e2e_files[@]} -gt 0 ]; then bash tests/e2e/run.sh "${e2e_files[@]}"; else echo "no changed end-to-end tests"; fi
fi

if [ -f tests/desktops/run.sh ]; then
  step "desktop checks (the program on mutter and kwin_wayland with XWayland)"
  bash tests/desktops/run.sh
fi

join_queue "static analysis of the host (clang-tidy)"
join_queue "build (release)"

step "installers (Debian package and archive: validated, installed in a private namespace, started, purged)"
bash tests/package/check.sh

end_step
printf '\n== all tests passed\n'
