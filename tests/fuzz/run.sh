#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for a bounded time over its
# seed corpus: the dispatcher's, the page bridge's event commands' and the calendar validator's. Fails on
# any crash, hang or sanitizer report. FUZZ_SECONDS (default 60) bounds each target's run; the event
# target, a narrow one, gets half of it.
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

# Each target is built, then run with its seeds; as many targets side by side as there are cores (each
# run is one process on one core), so the bound is per target and the step's wall time shrinks with the
# cores: three cores or more take one bound, two take a bound and a half.
targets=(
  # target, seed corpus, dictionary, longest input, seconds
  "dispatch_fuzz tests/fuzz/corpus tests/fuzz/dispatch.dict 4096 $seconds"
  "event_fuzz tests/fuzz/event_corpus tests/fuzz/event.dict 8192 $((seconds / 2))"
  "calendar_fuzz tests/fuzz/calendar_corpus tests/fuzz/calendar.dict 16384 $seconds"
)
run_target() {
  local name="$1" corpus="$2" dict="$3" max_len="$4" secs="$5"
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer \
    -Isrc -I. -I"$build/generated" "tests/fuzz/$name.cpp" "$build/libsalvek_core.a" \
    $(pkg-config --libs libbrotlidec libbrotlienc sqlite3) -pthread -o "$build/$name" || return 1
  mkdir -p "$work/$name"
  "$build/$name" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -dict="$dict" -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
    "$work/$name" "$corpus"
}
jobs="$(nproc)"
for t in "${targets[@]}"; do
  read -r name _ <<<"$t"
  # shellcheck disable=SC2086 # the row's fields are the arguments
  (run_target $t >"$work/$name.log" 2>&1 && rc=0 || rc=$?; echo $rc >"$work/$name.rc") &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
failed=()
for t in "${targets[@]}"; do
  read -r name _ <<<"$t"
  printf '\n-- %s\n' "$name"
  cat "$work/$name.log"
  [ "$(cat "$work/$name.rc" 2>/dev/null)" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nfuzz failures in: %s (inputs kept in %s/artifacts)\n' "${failed[*]}" "$build" >&2
  exit 1
fi
