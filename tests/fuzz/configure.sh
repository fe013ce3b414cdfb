# Sourced by the scripts that share build/fuzz: one clang build of the host core with AddressSanitizer and
# UndefinedBehaviorSanitizer (and libFuzzer's coverage hooks), used by the fuzz targets and by the native
# unit tests' sanitized run.
# shellcheck source=scripts/compiler_cache.sh
source scripts/compiler_cache.sh
sanitized_build=build/fuzz
sanitize="address,undefined"
# -O1 with line tables only: the sanitizers' usual level, about half the compile time of -O2 -g, and the
# reports still name file and line.
cmake -S . -B "$sanitized_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DSALVEK_BUILD_APP=OFF -DSALVEK_BUILD_TESTS=ON >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
