#!/usr/bin/env bash
# Runs end-to-end files of the real program (build/test/salvek) with `node --test`, one after the other
# with their output as it comes: the files given as arguments, or every tests/e2e/*.e2e.mjs. The full run
# (scripts/test.sh) starts each file as a test of its own through ctest, several side by side. Each test
# starts the program in its own isolated desktop (display, bus, folders, ports) through
# tests/e2e/lib/harness.mjs (see tests/e2e/README.md), so the files do not meet.
set -euo pipefail
cd "$(dirname "$0")/../.."

program="${SALVEK_E2E_PROGRAM:-build/test/salvek}"
if [ ! -x "$program" ]; then
  echo "$program is missing: run scripts/build.sh first" >&2
  exit 1
fi
for tool in Xvfb Xephyr xrandr openbox dbus-daemon xprop xdotool xwininfo wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

if [ $# -gt 0 ]; then files=("$@"); else files=(tests/e2e/*.e2e.mjs); fi
failed=()
for f in "${files[@]}"; do
  [ $# -eq 1 ] || printf '\n-- %s\n' "$f"
  node --test --test-concurrency=1 --test-reporter=spec "$f" || failed+=("$f")
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nend-to-end failures in: %s\n' "${failed[*]}" >&2
  exit 1
fi
