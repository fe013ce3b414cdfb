#!/usr/bin/env bash
# Plain-browser tests of the built page set (dist/) in Debian's chromium, without the host: every
# tests/browser/*.test.mjs, or the files given as arguments.
set -euo pipefail
cd "$(dirname "$0")/../.."

[ -f dist/index.html ] || { echo "dist/index.html is missing: build the page set first" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "/usr/bin/chromium is missing (apt-get install chromium)" >&2; exit 1; }

if [ $# -gt 0 ]; then files=("$@"); else files=(tests/browser/*.test.mjs); fi
node --test --test-concurrency=1 "${files[@]}"
