#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates ccache
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin qt6-translations-l10n
  libbrotli-dev nlohmann-json3-dev libsqlite3-dev libgtest-dev libgmock-dev libleveldb-dev libsnappy-dev

  xvfb openbox xcompmgr tint2 dunst xdotool wmctrl x11-utils imagemagick dbus dbus-x11
  xserver-xephyr x11-xserver-utils
  mutter kwin-wayland xwayland qt6-wayland
  chromium clang clang-tidy clang-format libclang-rt-14-dev
  pulseaudio pulseaudio-utils
  python3-fonttools python3-brotli
  desktop-file-utils appstream lintian dpkg-dev file
  faketime
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node 20.19 or newer is needed by the page build (the machine image carries it).
command -v node >/dev/null || { echo "Node.js is missing: install Node.js 20.19 or newer" >&2; exit 1; }
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "Node.js $(node --version) is too old: version 20.19 or newer is needed" >&2
  exit 1
fi

(cd web && npm ci --no-audit --no-fund)
