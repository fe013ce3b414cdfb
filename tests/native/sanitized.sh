#!/usr/bin/env bash
# The native unit tests once more, built with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (the Qt-free host core and its tests; the core's objects are shared with the fuzz targets). Fails on any
# test failure or sanitizer report, leaks included.
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=tests/fuzz/configure.sh
source tests/fuzz/configure.sh
cmake --build "$sanitized_build" --target salvek_tests
ctest --test-dir "$sanitized_build" --output-on-failure -j "$(nproc)"
