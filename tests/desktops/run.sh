#!/usr/bin/env bash
# Runs the program on other desktops' compositors (tests/desktops/*.desktop.mjs, or the files given),
# all files side by side: each starts its own compositor with its own XWayland, bus and folders. Prints
# each file's time.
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
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
begun=$SECONDS
pids=()
for f in "${files[@]}"; do
  log="$logs/$(basename "$f").log"
  (
    started=$SECONDS
    rc=0
    node --test --test-concurrency=1 --test-reporter=spec "$f" >"$log" 2>&1 || rc=$?
    echo "$((SECONDS - started))" >"$log.s"
    echo "$rc" >"$log.rc"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
failed=()
for f in "${files[@]}"; do
  log="$logs/$(basename "$f").log"
  printf '\n-- %s (%ss)\n' "$f" "$(cat "$log.s" 2>/dev/null)"
  cat "$log"
  [ "$(cat "$log.rc" 2>/dev/null)" = 0 ] || failed+=("$f")
done
printf '\ndesktop checks: %d files in %ss\n' "${#files[@]}" "$((SECONDS - begun))"
if [ ${#failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
