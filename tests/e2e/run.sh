#!/usr/bin/env bash
# Runs the end-to-end tests of the real program (build/test/salvek): every tests/e2e/*.e2e.mjs file (or the
# files given as arguments) with `node --test`, one file after the other. Each test starts the program in
# its own isolated desktop through tests/e2e/lib/harness.mjs (see tests/e2e/README.md).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -x build/test/salvek ]; then
  echo "build/test/salvek is missing: run scripts/build.sh first" >&2
  exit 1
fi
for tool in Xvfb openbox dbus-daemon xprop xdotool xwininfo wmctrl; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

if [ $# -gt 0 ]; then files=("$@"); else files=(tests/e2e/*.e2e.mjs); fi
failed=()
for f in "${files[@]}"; do
  printf '\n-- %s\n' "$f"
  if ! node --test --test-concurrency=1 --test-reporter=spec "$f"; then failed+=("$f"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nend-to-end failures in: %s\n' "${failed[*]}" >&2
  exit 1
fi
