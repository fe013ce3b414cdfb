#!/usr/bin/env bash
# The layering check passes on a copy of the tree, and fails, naming the file and line, on each wrong
# include put into that copy; an allowed include put there keeps it passing.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$repo/src" "$repo/config" "$work/tree/"
}

fresh_copy
node "$repo/scripts/check_layers.mjs" "$work/tree" >/dev/null

failures=0
# file that gets the include | the include | expected: pass or fail
while IFS='|' read -r file include expect; do
  [ -n "$file" ] || continue
  fresh_copy
  printf '#include "%s"\n' "$include" >>"$work/tree/$file"
  if out=$(node "$repo/scripts/check_layers.mjs" "$work/tree" 2>&1); then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "FAIL: $file including $include: expected $expect, got $got" >&2
    failures=$((failures + 1))
  elif [ "$expect" = fail ] && ! grep -q "^$file:[0-9]*: .* may not include $include" <<<"$out"; then
    echo "FAIL: $file including $include: the report does not name the line: $out" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
src/shell/shell.h|config/identity.h|fail
src/shell/memory/shell.cpp|frame/dispatcher.h|fail
src/shell/page_calls.cpp|focus/final_pause.h|fail
src/shell/page_calls.cpp|commands/command.h|fail
src/commands/command.cpp|focus/commands.h|fail
src/commands/command.cpp|frame/dispatcher.h|fail
src/focus/commands.cpp|frame/main_window.h|fail
src/schedule/commands.cpp|frame/dispatcher.h|fail
src/frame/setup.cpp|config/identity.h|fail
src/frame/setup.cpp|program/entry.h|fail
config/permissions.cpp|frame/dispatcher.h|fail
src/schedule/reminder_presentation.cpp|focus/widget_commands.h|pass
src/frame/setup.cpp|calendar/commands.h|pass
src/program/entry.cpp|config/permissions.h|pass
src/shell/page_calls.cpp|shell/qt/app.h|fail
src/shell/shell.h|shell/memory/shell.h|fail
src/shell/linux/new_file.cpp|shell/qt/window.h|fail
src/shell/memory/shell.cpp|shell/qt/scheme.h|fail
src/commands/command.cpp|shell/linux/new_file.h|fail
src/frame/setup.cpp|shell/qt/app.h|fail
src/program/entry.cpp|shell/qt/app.h|pass
src/shell/qt/app.cpp|shell/linux/user_files.h|pass
src/calendar/calendar_save.cpp|shell/linux/new_file.h|pass
CASES

[ "$failures" -eq 0 ] || exit 1
echo "layering check: every case as expected"
