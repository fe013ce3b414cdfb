#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a display it starts a virtual one (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

if [ "$(id -u)" -eq 0 ]; then
  # The web engine's sandbox refuses to run as root.
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program on a virtual display (Xvfb :99) with a window manager and a tray."
  Xvfb :99 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=:99
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  tint2 >/dev/null 2>&1 &
  # The program looks for a tray once, as it starts. The panel's tray window (the owner of the
  # _NET_SYSTEM_TRAY_S0 selection) carries _NET_SYSTEM_TRAY_ORIENTATION: wait for it, 10 s at most.
  tray_ready() {
    local w
    for w in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
      xprop -id "$w" _NET_SYSTEM_TRAY_ORIENTATION 2>/dev/null | grep -q '= ' && return 0
    done
    return 1
  }
  tray_deadline=$((SECONDS + 10))
  until tray_ready; do
    if [ "$SECONDS" -ge "$tray_deadline" ]; then
      echo "No tray appeared within 10 s: starting the program without a tray icon."
      break
    fi
    sleep 0.1
  done
  exec_cmd=(dbus-run-session -- build/release/salvek "$@")
  "${exec_cmd[@]}"
  exit $?
fi
exec build/release/salvek "$@"
