#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for a bounded time over its
# seed corpus: the dispatcher's, the page bridge's event commands' and the calendar validator's. Fails on
# any crash, hang or sanitizer report. FUZZ_SECONDS (default 60) bounds each run; the event target, a
# narrow one, gets half of it.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${FUZZ_SECONDS:-60}"
# shellcheck source=tests/fuzz/configure.sh
source tests/fuzz/configure.sh
build="$sanitized_build"
cmake --build "$build" --target salvek_core

# New inputs go to a scratch folder, so the committed seeds stay as they are; a failing input is kept
# in $build/artifacts.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# target, seed corpus, dictionary, longest input, seconds
run_target() {
  local name="$1" corpus="$2" dict="$3" max_len="$4" secs="${5:-$seconds}"
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer \
    -Isrc -I. -I"$build/generated" "tests/fuzz/$name.cpp" "$build/libsalvek_core.a" \
    $(pkg-config --libs libbrotlidec libbrotlienc) -pthread -o "$build/$name"
  mkdir -p "$work/$name"
  "$build/$name" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -dict="$dict" -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
    "$work/$name" "$corpus"
}

run_target dispatch_fuzz tests/fuzz/corpus tests/fuzz/dispatch.dict 4096
run_target event_fuzz tests/fuzz/event_corpus tests/fuzz/event.dict 8192 $((seconds / 2))
run_target calendar_fuzz tests/fuzz/calendar_corpus tests/fuzz/calendar.dict 16384
