#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the project's sources (src/ and config/, the Qt backend
# in src/shell/qt/ included: its Qt headers make it about half of the run), in parallel, against a build's
# compile commands (default: the test build). Files named after the build are the only ones checked.
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/test}"
files=("^$(pwd)/(src|config)/([^/]+/)*[^/]*\.cpp$")
if [ $# -gt 1 ]; then
  files=()
  for f in "${@:2}"; do files+=("^$(realpath "$f")$"); done
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j "$(nproc)" "${files[@]}" >"$out" 2>&1 || status=$?
# The findings only, without the per-file progress lines.
grep -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Enabled checks|^clang-tidy(-14)? |^\s*$|^Running clang-tidy' "$out" || true
exit "$status"
