#!/usr/bin/env bash
# Builds the host library without Qt and runs the reminder schedule benchmark (about 35 s).
# Usage: bash bench/schedule_bench/run.sh [event count]
set -euo pipefail
cd "$(dirname "$0")/../.."
B=build/schedule-bench
cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSALVEK_BUILD_APP=OFF -DSALVEK_BUILD_TESTS=OFF >/dev/null
cmake --build "$B" --target salvek_core >/dev/null
c++ -std=c++20 -O2 -Isrc -I. -I"$B/generated" bench/schedule_bench/schedule_bench.cpp "$B/libsalvek_core.a" \
  $(pkg-config --libs libbrotlidec libbrotlienc) -pthread -o "$B/schedule_bench"
"$B/schedule_bench" "$@"
