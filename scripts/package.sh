#!/usr/bin/env bash
# Makes the installers from the release build (build/release, made by scripts/build.sh when missing): a
# Debian package and a compressed archive, both left in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -x build/release/salvek ] || [ ! -x build/release/salvek-engine ]; then bash scripts/build.sh; fi
# Up to date with the sources (a no-op after scripts/build.sh).
cmake --build build/release -j "$(nproc)"

work=build/release/installers
rm -rf "$work"
(cd build/release && cpack -B installers)
version=$(sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' config/identity.json)
shopt -s nullglob
made=("$work"/salvek_"$version"_*.deb "$work"/salvek-"$version"-linux-*.tar.xz)
if [ ${#made[@]} -ne 2 ]; then
  echo "expected one Debian package and one archive in $work, found: ${made[*]:-none}" >&2
  exit 1
fi
rm -f build/salvek_*.deb build/salvek-*-linux-*.tar.xz
mv "${made[@]}" build/
for f in "${made[@]}"; do echo "build/$(basename "$f")"; done
