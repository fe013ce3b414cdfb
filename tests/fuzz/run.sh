#!/usr/bin/env bash
# Builds the dispatcher's fuzz target with clang (libFuzzer, ASan, UBSan) and runs it for a bounded time
# over the seed corpus. Fails on any crash, hang or sanitizer report.
# FUZZ_SECONDS (default 60) bounds the run.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/fuzz
seconds="${FUZZ_SECONDS:-60}"
sanitize="address,undefined"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DSALVEK_BUILD_APP=OFF -DSALVEK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target salvek_core

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer \
  -Isrc -I. -I"$build/generated" tests/fuzz/dispatch_fuzz.cpp "$build/libsalvek_core.a" \
  $(pkg-config --libs libbrotlidec libbrotlienc) -pthread -o "$build/dispatch_fuzz"

# New inputs go to a scratch folder, so the committed seeds stay as they are; a failing input is kept
# in $build/artifacts.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/dispatch_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -dict=tests/fuzz/dispatch.dict -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$work" tests/fuzz/corpus
