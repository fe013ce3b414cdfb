#!/usr/bin/env bash
# Builds the page set (dist/) and the two programs: build/release/salvek and build/test/salvek.
#   bash scripts/build.sh                # all three
#   bash scripts/build.sh pages test     # the named parts only (pages, release, test; built in that order)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh

parts=" ${*:-pages test release} "
for part in $parts; do
  case "$part" in pages | test | release) ;; *) echo "unknown part: $part (pages, test, release)" >&2; exit 2 ;; esac
done
jobs=$(nproc)

if [[ "$parts" == *" pages "* ]]; then
  # The pages carry their own time-zone rules, refreshed from the system tzdata when it is newer.
  if [ -f /usr/share/zoneinfo/tzdata.zi ]; then node web/prayer/tz/generate.mjs; fi
  # The built-in background pictures are drawn in the headless browser (only when their drawing changed).
  node web/backgrounds/pictures/draw.mjs
  (cd web && npx vite build --logLevel warn)
fi
if [[ "$parts" == *" release "* ]]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSALVEK_TEST_HOOKS=OFF -DSALVEK_BUILD_TESTS=OFF >/dev/null
  cmake --build build/release -j "$jobs"
fi
if [[ "$parts" == *" test "* ]]; then
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSALVEK_TEST_HOOKS=ON >/dev/null
  cmake --build build/test -j "$jobs"
fi
