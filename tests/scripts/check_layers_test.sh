#!/usr/bin/env bash
# The layering check passes on a copy of the tree, and fails, naming the file and line, on each wrong
# include put into that copy (whatever folder or spelling reaches the file); an allowed include put there
# keeps it passing.
set -euo pipefail
# shellcheck source=tests/scripts/layers_cases.sh
source "$(dirname "$0")/layers_cases.sh"

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  mkdir -p "$work/tree/tests"
  cp -r "$repo/src" "$repo/config" "$repo/cmake" "$repo/CMakeLists.txt" "$work/tree/"
  cp -r "$repo/tests/support" "$work/tree/tests/"
}

# file that gets the include | the include line | the include | expected: pass or fail
run_cases include <<'CASES'
src/shell/shell.h|#include "config/identity.h"|config/identity.h|fail
src/shell/memory/shell.cpp|#include "frame/dispatcher.h"|frame/dispatcher.h|fail
src/shell/page_calls.cpp|#include "focus/final_pause.h"|focus/final_pause.h|fail
src/shell/page_calls.cpp|#include "commands/command.h"|commands/command.h|fail
src/commands/command.cpp|#include "focus/commands.h"|focus/commands.h|fail
src/commands/command.cpp|#include "frame/dispatcher.h"|frame/dispatcher.h|fail
src/focus/commands.cpp|#include "frame/main_window.h"|frame/main_window.h|fail
src/schedule/commands.cpp|#include "frame/dispatcher.h"|frame/dispatcher.h|fail
src/frame/setup.cpp|#include "config/identity.h"|config/identity.h|fail
src/frame/setup.cpp|#include "program/entry.h"|program/entry.h|fail
config/permissions.cpp|#include "frame/dispatcher.h"|frame/dispatcher.h|fail
src/schedule/reminder_presentation.cpp|#include "focus/widget_commands.h"|focus/widget_commands.h|pass
src/frame/setup.cpp|#include "calendar/commands.h"|calendar/commands.h|pass
src/program/entry.cpp|#include "config/permissions.h"|config/permissions.h|pass
src/shell/page_calls.cpp|#include "shell/qt/app.h"|shell/qt/app.h|fail
src/shell/shell.h|#include "shell/memory/shell.h"|shell/memory/shell.h|fail
src/shell/linux/new_file.cpp|#include "shell/qt/window.h"|shell/qt/window.h|fail
src/shell/memory/shell.cpp|#include "shell/qt/scheme.h"|shell/qt/scheme.h|fail
src/commands/command.cpp|#include "shell/linux/new_file.h"|shell/linux/new_file.h|fail
src/frame/setup.cpp|#include "shell/qt/app.h"|shell/qt/app.h|fail
src/program/entry.cpp|#include "shell/qt/app.h"|shell/qt/app.h|pass
src/shell/qt/app.cpp|#include "shell/linux/user_files.h"|shell/linux/user_files.h|pass
src/calendar/calendar_save.cpp|#include "shell/linux/new_file.h"|shell/linux/new_file.h|pass
src/focus/commands.cpp|#include "schedule/commands.h"|schedule/commands.h|fail
src/calendar/commands.cpp|#include "startup/startup.h"|startup/startup.h|fail
src/startup/startup.cpp|#include "focus/final_pause.h"|focus/final_pause.h|fail
src/frame/setup.cpp|#include <focus/commands.h>|<focus/commands.h>|fail
src/program/entry.cpp|#include <config/permissions.h>|<config/permissions.h>|fail
src/schedule/commands.cpp|#include <string_view>|<string_view>|pass
src/shell/page_calls.cpp|#include <shell/result.h>|<shell/result.h>|fail
src/focus/commands.cpp|#include "src/frame/dispatcher.h"|src/frame/dispatcher.h|fail
src/focus/commands.cpp|#include "../frame/dispatcher.h"|../frame/dispatcher.h|fail
src/shell/shell.h|#include "../../config/identity.h"|../../config/identity.h|fail
src/frame/setup.cpp|#include "tests/support/dispatch_call.h"|tests/support/dispatch_call.h|fail
config/permissions.cpp|#include "tests/support/dispatch_call.h"|tests/support/dispatch_call.h|fail
src/program/entry.cpp|#include "../../tests/support/application_app.h"|../../tests/support/application_app.h|fail
src/focus/commands.cpp|#include "src/shell/shell.h"|src/shell/shell.h|fail
src/program/entry.cpp|#include "src/frame/setup.h"|src/frame/setup.h|fail
src/focus/commands.cpp|#include "final_pause.h"|final_pause.h|fail
src/frame/setup.cpp|#include "frame/no_such_header.h"|frame/no_such_header.h|fail
src/frame/position.cpp|#include "salvek/identity_values.h"|salvek/identity_values.h|pass
config/permissions.cpp|#include "config/identity.h"|config/identity.h|pass
CASES

[ "$failures" -eq 0 ] || exit 1
echo "layering check: every case as expected"
