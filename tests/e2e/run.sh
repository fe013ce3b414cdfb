#!/usr/bin/env bash
# Runs the end-to-end tests of the real program (build/test/salvek): every tests/e2e/*.e2e.mjs file (or the
# files given as arguments) with `node --test`, up to SALVEK_E2E_JOBS files side by side (by default a
# quarter of the machine's cores, at least two: each program brings its renderer and raster threads, but
# the files wait on their pages most of the time; 1 runs them one after the other with their output as it
# comes). The longest files start first (tests/e2e/durations.txt, their seconds in a full run; a file not
# listed there starts before them all, the largest first); SALVEK_E2E_RECORD=1 writes that list anew from
# this run's times. A file marked "@alongside" runs in the background next to them. Each test starts the program in its own isolated
# desktop (display, bus, folders, ports) through tests/e2e/lib/harness.mjs (see tests/e2e/README.md), so
# the files do not meet.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -x build/test/salvek ]; then
  echo "build/test/salvek is missing: run scripts/build.sh first" >&2
  exit 1
fi
for tool in Xvfb Xephyr xrandr openbox dbus-daemon xprop xdotool xwininfo wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

if [ $# -gt 0 ]; then files=("$@"); else files=(tests/e2e/*.e2e.mjs); fi

# Longest first: unlisted files (by size, as a guess of their length) ahead of the listed ones (by their
# recorded seconds).
durations=tests/e2e/durations.txt
mapfile -t files < <(for f in "${files[@]}"; do
  s="$(awk -v f="$(basename "$f")" '$2 == f { print $1 }' "$durations" 2>/dev/null || true)"
  if [ -n "$s" ]; then printf '0 %s %s\n' "$s" "$f"; else printf '1 %s %s\n' "$(wc -c <"$f")" "$f"; fi
done | sort -k1,1nr -k2,2nr | cut -d' ' -f3-)

# A file marked "@alongside" in its first line waits most of its time (a real multi-minute wait); it runs
# in the background next to the others, on its own display, and its report is printed at the end.
alongside=()
rest=()
for f in "${files[@]}"; do
  if head -n 1 "$f" | grep -q '@alongside'; then alongside+=("$f"); else rest+=("$f"); fi
done
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
for f in "${alongside[@]}"; do
  log="$logs/$(basename "$f").log"
  (
    begun=$SECONDS
    node --test --test-concurrency=1 --test-reporter=spec "$f" >"$log" 2>&1 && rc=0 || rc=$?
    echo "$((SECONDS - begun))" >"$log.s"
    echo "$rc" >"$log.rc"
  ) &
  pids+=($!)
done

jobs="${SALVEK_E2E_JOBS:-$(($(nproc) / 4))}"
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
[ -n "${SALVEK_E2E_JOBS:-}" ] || [ "$jobs" -ge 2 ] || jobs=2
failed=()
if [ "$jobs" -eq 1 ]; then
  for f in "${rest[@]}"; do
    printf '\n-- %s\n' "$f"
    begun=$SECONDS
    if ! node --test --test-concurrency=1 --test-reporter=spec "$f"; then failed+=("$f"); fi
    echo "$((SECONDS - begun))" >"$logs/$(basename "$f").log.s"
  done
else
  printf 'up to %d files side by side\n' "$jobs"
  running=()
  for f in "${rest[@]}"; do
    log="$logs/$(basename "$f").log"
    (
      begun=$SECONDS
      node --test --test-concurrency=1 --test-reporter=spec "$f" >"$log" 2>&1 && rc=0 || rc=$?
      echo "$((SECONDS - begun))" >"$log.s"
      echo "$rc" >"$log.rc"
    ) &
    running+=($!)
    if [ ${#running[@]} -ge "$jobs" ]; then
      wait -n "${running[@]}" || true
      still=()
      for pid in "${running[@]}"; do kill -0 "$pid" 2>/dev/null && still+=("$pid"); done
      running=("${still[@]}")
    fi
  done
  for pid in "${running[@]}"; do wait "$pid" || true; done
  for f in "${rest[@]}"; do
    log="$logs/$(basename "$f").log"
    printf '\n-- %s (%ss)\n' "$f" "$(cat "$log.s" 2>/dev/null)"
    cat "$log"
    [ "$(cat "$log.rc" 2>/dev/null)" = 0 ] || failed+=("$f")
  done
fi
for pid in "${pids[@]}"; do wait "$pid" || true; done
for f in "${alongside[@]}"; do
  log="$logs/$(basename "$f").log"
  printf '\n-- %s (ran alongside, %ss)\n' "$f" "$(cat "$log.s" 2>/dev/null)"
  cat "$log"
  [ "$(cat "$log.rc" 2>/dev/null)" = 0 ] || failed+=("$f")
done
if [ "${SALVEK_E2E_RECORD:-}" = 1 ]; then
  {
    echo "# seconds file: each file's time in a full run; SALVEK_E2E_RECORD=1 writes it anew"
    for f in "${files[@]}"; do
      printf '%s %s\n' "$(cat "$logs/$(basename "$f").log.s" 2>/dev/null || echo 0)" "$(basename "$f")"
    done | sort -k1,1nr
  } >"$durations"
  echo "durations written to $durations"
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nend-to-end failures in: %s\n' "${failed[*]}" >&2
  exit 1
fi
