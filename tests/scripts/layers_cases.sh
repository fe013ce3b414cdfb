# Sourced by the layering checks' tests: runs scripts/check_layers.mjs on a fresh copy of the tree for each
# case of a table. The sourcing script defines fresh_copy (fills "$work/tree") and calls run_cases with
# its table on stdin: file | line appended to it | the name the report must give | pass or fail.
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

run_cases() {
  local verb=$1 file line name expect out got
  fresh_copy
  node "$repo/scripts/check_layers.mjs" "$work/tree" >/dev/null
  while IFS='|' read -r file line name expect; do
    [ -n "$file" ] || continue
    fresh_copy
    printf '%s\n' "$line" >>"$work/tree/$file"
    if out=$(node "$repo/scripts/check_layers.mjs" "$work/tree" 2>&1); then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
      echo "FAIL: $file with $line: expected $expect, got $got" >&2
      failures=$((failures + 1))
    elif [ "$expect" = fail ] && ! grep -qF "$file:$(wc -l <"$work/tree/$file" | tr -d ' '): " <<<"$out"; then
      echo "FAIL: $file with $line: the report does not name the line: $out" >&2
      failures=$((failures + 1))
    elif [ "$expect" = fail ] && ! grep -qF "may not $verb $name" <<<"$out"; then
      echo "FAIL: $file with $line: the report does not name $name: $out" >&2
      failures=$((failures + 1))
    fi
  done
}
