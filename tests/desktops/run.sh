#!/usr/bin/env bash
# Runs the program on other desktops' compositors: the files given, or every tests/desktops/*.desktop.mjs,
# one after the other (the full run, scripts/test.sh, starts each as a ctest test of its own, side by side):
# each starts its own compositor with its own XWayland, bus and folders.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ ! -x build/test/salvek ]; then
  echo "build/test/salvek is missing: run scripts/build.sh first" >&2
  exit 1
fi
for tool in mutter kwin_wayland Xwayland dbus-daemon dbus-send xprop xdotool xwininfo xmessage; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

if [ $# -gt 0 ]; then files=("$@"); else files=(tests/desktops/*.desktop.mjs); fi
failed=()
for f in "${files[@]}"; do
  [ $# -eq 1 ] || printf '\n-- %s\n' "$f"
  node --test --test-concurrency=1 --test-reporter=spec "$f" || failed+=("$f")
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '\ndesktop failures in: %s\n' "${failed[*]}" >&2
  exit 1
fi
