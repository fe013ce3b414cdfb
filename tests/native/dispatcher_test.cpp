// Requests through the dispatcher on the in-memory shell: exact reply and exact window calls.
#include "frame/dispatcher.h"

#include <unistd.h>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "focus/final_pause.h"
#include "frame/keeper.h"
#include "schedule/runtime_schedule.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using salvek::focus::FinalPause;
using salvek::focus::FinalPauseState;
using salvek::shell::Json;
using salvek::shell::MemoryApp;
using salvek::shell::Result;

// Unregistered means the application holds no FinalPauseState at all. Off and On set the state's
// atomic flag. Poisoned leaves the flag false but poisons the guarded value, so commands that open
// it fail with kPoisoned.
enum class Lock { Unregistered, Off, On, Poisoned };

// One request with the shell it meets and the result it must have. Rows name only what differs
// from the defaults, and designated initialisers must follow the order of the fields here. A row
// with just a name means: sent from main with body {}, focus flag off, null reply, empty log.
struct Case {
  const char* what;
  // The label the request claims to come from. It need not belong to a real window: "Main" and
  // "main " are used to show that near misses are refused.
  const char* window = "main";
  // A std::string and not a C string, so that a name can carry a NUL: the row for "hide_main\0"
  // passes a length of 10, nine letters and the NUL, and must not match hide_main.
  std::string name;
  // Sent exactly as written, malformed JSON included. As a std::string it can also hold bytes such
  // as FF 00.
  std::string body = "{}";
  // Marks the body as bytes and not JSON. Commands that read arguments refuse it even when the
  // bytes happen to spell valid JSON; show_strict_widget, which reads none, runs as usual.
  bool raw = false;
  // Arrangement of the shell before the request.
  std::vector<std::string> visible = {};
  // Labels taken away before the request, to reach the "not found" replies. They are removed after
  // the visible ones are set, so a label may stand in both lists.
  std::vector<std::string> removed = {};
  // Calls of the in-memory shell that must fail, by window and call or by service, such as
  // "main.show" or "spawn_blocking". A failed action still appears in the expected log, as
  // main.show does for show_main, while a failed query such as strict.is_visible leaves no entry.
  std::set<std::string> fail = {};
  // With On, hide_main and end_focus_mode succeed with a null reply and make no window call, even
  // if main is gone; start_focus_mode is not held back by it.
  Lock lock = Lock::Off;
  bool schedule_registered = true;
  // Expected outcome: not handled (no reply), a null reply, or an error text; then the window calls.
  bool handled = true;
  // No value means that a handled request must answer with JSON null. A value is compared with the
  // whole error text, not with a part of it. Rows that are not handled ignore this field.
  std::optional<std::string> error = std::nullopt;
  // Everything the shell recorded, in order, not just window calls: "exit 0", "autostart.enable"
  // and emitted events are here too. For example, set_go_hint with progress 1e3 must emit 1.0
  // before it hides the window. An empty list asserts that nothing was recorded.
  std::vector<std::string> log = {};
};

const char* const kRestricted = "This command is restricted to the main window";
const char* const kPoisoned = "poisoned lock: another task failed inside";

// The frame shared by the argument errors; the helpers below supply only the reason. The key is
// the argument that was being read, so with a body that is unreadable as a whole it is the
// command's first key, such as startDate for the calendar.
std::string bad(const std::string& key, const std::string& command, const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}
// The command and the key both occur twice in the result. For visible and set_ring_checkpoint the
// reason reads "command set_ring_checkpoint missing required key visible". An array or null as the
// body gives this same error, since neither has keys.
std::string missing(const std::string& key, const std::string& command) {
  return bad(key, command, "command " + command + " missing required key " + key);
}
// The found part carries both kind and value, such as integer `5` or string "yes", so the rows
// also check how the refused value is printed.
std::string wrong(const std::string& key, const std::string& command, const std::string& found,
                  const std::string& expected) {
  return bad(key, command, "invalid type: " + found + ", expected " + expected);
}
// Both arguments of sync_final_focus must be JSON integers: 1.0 and 1e3 are refused although their
// values are whole. 9223372036854775807 is accepted and one more is refused as an integer;
// -9223372036854775809 fits no 64-bit integer, is read as a double and is therefore printed as
// -9.223372036854776e+18.
std::string bad_i64(const std::string& key, const std::string& found) {
  return wrong(key, "sync_final_focus", found, "a signed 64-bit integer");
}
const std::string kRawReason = "the arguments arrived as a raw byte body, expected a JSON object";

// Expected when strict was hidden: on-top is switched off, the window is shown, then on-top is
// switched on. A widget that is already visible gets the last call only, and a failed show ends
// the sequence after the second.
const std::vector<std::string> kPresentHidden = {"strict.set_always_on_top false", "strict.show",
                                                 "strict.set_always_on_top true"};
// The order matters to the failure rows: when set_fullscreen fails, the first three calls are in
// the log and set_focus is not.
const std::vector<std::string> kStartFocus = {"main.show", "main.set_always_on_top true", "main.set_fullscreen true",
                                              "main.set_focus"};
// Full screen is left before on-top is dropped, and main is shown last. The same calls are
// expected when FinalPauseState is not registered, so a missing state counts as not locked.
const std::vector<std::string> kEndFocus = {"main.set_fullscreen false", "main.set_always_on_top false", "main.show"};

// Rows with several faults fix the order of the checks. For sync_final_focus and the schedule
// command a missing state is reported first, then bad arguments, then the wrong window. A
// malformed request from a widget therefore gets the argument error, and only a well-formed one
// gets kRestricted. Likewise set_ring_checkpoint reads visible before it looks for its window.
const std::vector<Case>& cases() {
  // Built on the first call, from a running test, when the file-level strings it copies already
  // exist. Offsets in parse errors count from 1: in {"visible":tru} the key takes bytes 2 to 10,
  // the colon is 11, tru is 12 to 14, and the closing brace at 15 is where reading fails. A number
  // such as -1e400 spoils the whole body, even under a key that the command does not use.
  static const std::vector<Case> table = {
      // Names match byte for byte; anything else is left to the shell's "Command <name> not found".
      {.what = "unknown name", .name = "quit", .handled = false},
      {.what = "case differs", .name = "Quit_app", .handled = false},
      {.what = "trailing space", .name = "quit_app ", .handled = false},
      {.what = "prefix", .name = "show_mai", .handled = false},
      {.what = "longer than a name", .name = "sync_runtime_schedule_commands", .handled = false},
      {.what = "empty name", .name = "", .handled = false},
      {.what = "embedded NUL", .name = std::string("hide_main\0", 10), .handled = false},
      {.what = "shell command name", .name = "plugin:window|is_visible", .handled = false},

      {.what = "quit ends with 0", .window = "ring", .name = "quit_app", .log = {"exit 0"}},
      {.what = "show_main restores, shows, focuses",
       .window = "strict",
       .name = "show_main",
       .log = {"main.unminimize", "main.show", "main.set_focus"}},
      {.what = "show_main without main", .name = "show_main", .removed = {"main"}, .error = "main window not found"},
      {.what = "show_main stops at the failed show",
       .name = "show_main",
       .fail = {"main.show"},
       .error = "show failed",
       .log = {"main.unminimize", "main.show"}},
      {.what = "hide_main", .window = "pause", .name = "hide_main", .log = {"main.hide"}},
      {.what = "hide_main under the focus lock", .name = "hide_main", .lock = Lock::On},

      {.what = "show_widget", .name = "show_widget", .error = "widget window not found"},
      {.what = "hide_widget", .name = "hide_widget", .error = "widget window not found"},
      {.what = "toggle_widget", .window = "ring", .name = "toggle_widget", .error = "widget window not found"},

      // Commands without JSON arguments ignore whatever the page sends.
      {.what = "show_strict_widget on a hidden widget",
       .window = "ring",
       .name = "show_strict_widget",
       .body = "[1,2]",
       .log = kPresentHidden},
      {.what = "show_strict_widget with a raw body",
       .name = "show_strict_widget",
       .body = std::string("\xff\x00", 2),
       .raw = true,
       .log = kPresentHidden},
      {.what = "show_strict_widget with a null body",
       .name = "show_strict_widget",
       .body = "null",
       .log = kPresentHidden},
      {.what = "show_strict_widget on a visible widget",
       .name = "show_strict_widget",
       .visible = {"strict"},
       .log = {"strict.set_always_on_top true"}},
      {.what = "show_strict_widget without strict",
       .name = "show_strict_widget",
       .removed = {"strict"},
       .error = "strict window not found"},
      {.what = "show_strict_widget, failed visibility query",
       .name = "show_strict_widget",
       .fail = {"strict.is_visible"},
       .error = "is_visible failed"},
      {.what = "show_strict_widget, failed show",
       .name = "show_strict_widget",
       .fail = {"strict.show"},
       .error = "show failed",
       .log = {"strict.set_always_on_top false", "strict.show"}},
      {.what = "hide_strict_widget leaves the go hint",
       .name = "hide_strict_widget",
       .visible = {"strict", "go-hint"},
       .log = {"strict.hide"}},
      {.what = "hide_strict_widget without strict",
       .name = "hide_strict_widget",
       .removed = {"strict"},
       .error = "strict window not found"},

      {.what = "reminder ring shown",
       .window = "ring",
       .name = "set_reminder_widget",
       .body = R"({"variant":"ring","visible":true})",
       .log = {"ring.set_always_on_top false", "ring.show", "ring.set_always_on_top true"}},
      {.what = "reminder: only exactly \"ring\" picks ring",
       .name = "set_reminder_widget",
       .body = R"({"variant":"Ring","visible":true,"extra":[1]})",
       .log = kPresentHidden},
      {.what = "reminder classic hidden hides the go hint first",
       .name = "set_reminder_widget",
       .body = R"({"variant":"classic","visible":false})",
       .log = {"go-hint.hide", "strict.hide"}},
      {.what = "reminder: the go hint's failure is ignored",
       .name = "set_reminder_widget",
       .body = R"({"variant":"ring","visible":false})",
       .fail = {"go-hint.hide"},
       .log = {"go-hint.hide", "ring.hide"}},
      {.what = "reminder without a go hint",
       .name = "set_reminder_widget",
       .body = R"({"variant":"ring","visible":false})",
       .removed = {"go-hint"},
       .log = {"ring.hide"}},
      {.what = "reminder target missing",
       .name = "set_reminder_widget",
       .body = R"({"variant":"ring","visible":false})",
       .removed = {"ring"},
       .error = "reminder window not found"},
      {.what = "reminder variant not a string",
       .name = "set_reminder_widget",
       .body = R"({"variant":5,"visible":true})",
       .error = wrong("variant", "set_reminder_widget", "integer `5`", "a string")},
      {.what = "reminder variant null",
       .name = "set_reminder_widget",
       .body = R"({"variant":null,"visible":true})",
       .error = wrong("variant", "set_reminder_widget", "null", "a string")},
      {.what = "reminder visible missing",
       .name = "set_reminder_widget",
       .body = R"({"variant":"ring"})",
       .error = missing("visible", "set_reminder_widget")},

      {.what = "checkpoint shown",
       .window = "ring",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":true})",
       .log = {"checkpoint.center", "checkpoint.show", "checkpoint.set_focus"}},
      {.what = "checkpoint already visible is centred again",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":true})",
       .visible = {"checkpoint"},
       .log = {"checkpoint.center", "checkpoint.show", "checkpoint.set_focus"}},
      {.what = "checkpoint hidden",
       .window = "checkpoint",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":false})",
       .log = {"checkpoint.hide"}},
      {.what = "checkpoint centring fails",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":true})",
       .fail = {"checkpoint.center"},
       .error = "center failed",
       .log = {"checkpoint.center"}},
      {.what = "checkpoint missing",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":true})",
       .removed = {"checkpoint"},
       .error = "checkpoint not found"},
      {.what = "checkpoint visible 1, read before the look-up",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":1})",
       .removed = {"checkpoint"},
       .error = wrong("visible", "set_ring_checkpoint", "integer `1`", "a boolean")},
      {.what = "checkpoint visible 0",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":0})",
       .error = wrong("visible", "set_ring_checkpoint", "integer `0`", "a boolean")},
      {.what = "checkpoint visible \"true\"",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":"true"})",
       .error = wrong("visible", "set_ring_checkpoint", "string \"true\"", "a boolean")},
      {.what = "checkpoint arguments as an array",
       .name = "set_ring_checkpoint",
       .body = "[true]",
       .error = missing("visible", "set_ring_checkpoint")},
      {.what = "checkpoint arguments null",
       .name = "set_ring_checkpoint",
       .body = "null",
       .error = missing("visible", "set_ring_checkpoint")},
      {.what = "checkpoint raw body",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":true})",
       .raw = true,
       .error = bad("visible", "set_ring_checkpoint", kRawReason)},
      {.what = "checkpoint body that is not JSON",
       .name = "set_ring_checkpoint",
       .body = R"({"visible":tru})",
       .error = bad("visible", "set_ring_checkpoint", "the arguments are not valid JSON (at byte 15)")},
      {.what = "checkpoint body with a number beyond a double",
       .name = "set_ring_checkpoint",
       .body = R"({"other":-1e400,"visible":true})",
       .error = bad("visible", "set_ring_checkpoint", "the arguments are not valid JSON (a number is out of range)")},

      {.what = "start focus mode", .window = "strict", .name = "start_focus_mode", .log = kStartFocus},
      {.what = "start focus mode under the lock", .name = "start_focus_mode", .lock = Lock::On, .log = kStartFocus},
      {.what = "start focus mode stops at full screen",
       .name = "start_focus_mode",
       .fail = {"main.set_fullscreen"},
       .error = "set_fullscreen failed",
       .log = {"main.show", "main.set_always_on_top true", "main.set_fullscreen true"}},
      {.what = "start focus mode without main",
       .name = "start_focus_mode",
       .removed = {"main"},
       .error = "main window not found"},
      {.what = "end focus mode", .name = "end_focus_mode", .log = kEndFocus},
      {.what = "end focus mode before the final-pause state",
       .name = "end_focus_mode",
       .lock = Lock::Unregistered,
       .log = kEndFocus},
      {.what = "end focus mode under the lock", .name = "end_focus_mode", .lock = Lock::On},
      {.what = "end focus mode under the lock, no main",
       .name = "end_focus_mode",
       .removed = {"main"},
       .lock = Lock::On},
      {.what = "end focus mode without main",
       .name = "end_focus_mode",
       .removed = {"main"},
       .error = "main window not found"},
      {.what = "end focus mode stops at always-on-top",
       .name = "end_focus_mode",
       .fail = {"main.set_always_on_top"},
       .error = "set_always_on_top failed",
       .log = {"main.set_fullscreen false", "main.set_always_on_top false"}},

      {.what = "hide the pause",
       .window = "pause",
       .name = "hide_final_pause",
       .visible = {"pause"},
       .log = {"pause.hide"}},
      {.what = "hide the pause, no window", .name = "hide_final_pause", .removed = {"pause"}},
      {.what = "hide the pause, poisoned", .name = "hide_final_pause", .lock = Lock::Poisoned, .error = kPoisoned},
      {.what = "hide the pause, failed hide",
       .name = "hide_final_pause",
       .fail = {"pause.hide"},
       .error = "hide failed",
       .log = {"pause.hide"}},

      // Later bodies: their inputs are read exactly already.
      {.what = "go hint visible \"true\"",
       .window = "ring",
       .name = "set_go_hint",
       .body = R"({"visible":"true","progress":0.5,"message":"x"})",
       .error = wrong("visible", "set_go_hint", "string \"true\"", "a boolean")},
      {.what = "go hint without message",
       .name = "set_go_hint",
       .body = R"({"visible":true,"progress":0.5})",
       .error = missing("message", "set_go_hint")},
      {.what = "go hint progress as text",
       .name = "set_go_hint",
       .body = R"({"visible":true,"progress":"0.5","message":"x"})",
       .error = wrong("progress", "set_go_hint", "string \"0.5\"", "a number")},
      {.what = "go hint message null",
       .name = "set_go_hint",
       .body = R"({"visible":true,"progress":1,"message":null})",
       .error = wrong("message", "set_go_hint", "null", "a string")},
      {.what = "go hint integer and exponent progress",
       .name = "set_go_hint",
       .body = R"({"visible":false,"progress":1e3,"message":""})",
       .log = {R"(emit_to_all go-hint-state {"message":"","progress":1.0,"visible":false})", "go-hint.hide"}},
      {.what = "coaching shape absent",
       .name = "set_coaching_bubble",
       .body = R"({"variant":"ring","visible":true})",
       .log = {"coaching.hide"}},
      {.what = "coaching shape null",
       .name = "set_coaching_bubble",
       .body = R"({"variant":"ring","visible":true,"shape":null})",
       .log = {"coaching.hide"}},
      {.what = "coaching shape 5",
       .name = "set_coaching_bubble",
       .body = R"({"variant":"ring","visible":true,"shape":5})",
       .error = wrong("shape", "set_coaching_bubble", "integer `5`", "a string or null")},
      {.what = "coaching arguments as an array",
       .name = "set_coaching_bubble",
       .body = R"(["ring",true])",
       .error = missing("variant", "set_coaching_bubble")},

      {.what = "final focus 1.5",
       .name = "sync_final_focus",
       .body = R"({"endMs":1.5,"pauseUntilMs":0})",
       .error = bad_i64("endMs", "floating point `1.5`")},
      {.what = "final focus 1.0",
       .name = "sync_final_focus",
       .body = R"({"endMs":1.0,"pauseUntilMs":0})",
       .error = bad_i64("endMs", "floating point `1.0`")},
      {.what = "final focus 1e3",
       .name = "sync_final_focus",
       .body = R"({"endMs":1e3,"pauseUntilMs":0})",
       .error = bad_i64("endMs", "floating point `1000.0`")},
      {.what = "final focus 2^63",
       .name = "sync_final_focus",
       .body = R"({"endMs":9223372036854775808,"pauseUntilMs":0})",
       .error = bad_i64("endMs", "integer `9223372036854775808`")},
      {.what = "final focus below -2^63",
       .name = "sync_final_focus",
       .body = R"({"endMs":0,"pauseUntilMs":-9223372036854775809})",
       .error = bad_i64("pauseUntilMs", "floating point `-9.223372036854776e+18`")},
      {.what = "final focus pauseUntilMs missing",
       .name = "sync_final_focus",
       .body = R"({"endMs":1})",
       .error = missing("pauseUntilMs", "sync_final_focus")},
      {.what = "final focus bad argument from pause: arguments first",
       .window = "pause",
       .name = "sync_final_focus",
       .body = R"({"endMs":"1","pauseUntilMs":0})",
       .error = bad_i64("endMs", "string \"1\"")},
      {.what = "final focus valid from pause",
       .window = "pause",
       .name = "sync_final_focus",
       .body = R"({"endMs":9223372036854775807,"pauseUntilMs":-9223372036854775808})",
       .error = kRestricted},
      {.what = "final focus from \"Main\"",
       .window = "Main",
       .name = "sync_final_focus",
       .body = R"({"endMs":1,"pauseUntilMs":0})",
       .error = kRestricted},
      {.what = "final focus from \"main \"",
       .window = "main ",
       .name = "sync_final_focus",
       .body = R"({"endMs":1,"pauseUntilMs":0})",
       .error = kRestricted},
      {.what = "final focus valid from main (ended, so nothing to apply)",
       .name = "sync_final_focus",
       .body = R"({"endMs":0,"pauseUntilMs":0})"},
      {.what = "final focus without its state",
       .name = "sync_final_focus",
       .body = R"({"endMs":1.5})",
       .lock = Lock::Unregistered,
       .error = "state `FinalPauseState` is not registered, so command `sync_final_focus` cannot run"},
      {.what = "keep a stored value without the keeper",
       .window = "ring",
       .name = "keep_stored_value",
       .body = R"({"key":"salvek.config","text":"{}"})",
       .error = "state `KeeperState` is not registered, so command `keep_stored_value` cannot run"},
      {.what = "restore stored values without the keeper",
       .name = "restore_stored_values",
       .body = R"({"held":{}})",
       .error = "state `KeeperState` is not registered, so command `restore_stored_values` cannot run"},
      {.what = "get final pause without its state",
       .window = "pause",
       .name = "get_final_pause",
       .lock = Lock::Unregistered,
       .error = "state `FinalPauseState` is not registered, so command `get_final_pause` cannot run"},
      {.what = "get final pause, poisoned",
       .window = "pause",
       .name = "get_final_pause",
       .lock = Lock::Poisoned,
       .error = kPoisoned},
      {.what = "return final pause without its state",
       .window = "pause",
       .name = "return_final_pause",
       .lock = Lock::Unregistered,
       .error = "state `FinalPauseState` is not registered, so command `return_final_pause` cannot run"},

      {.what = "startup status from a widget", .window = "strict", .name = "startup_status", .error = kRestricted},
      {.what = "startup status from main, unreadable registration",
       .name = "startup_status",
       .body = "[]",
       .fail = {"autostart.is_enabled"},
       .error = "is_enabled failed"},
      {.what = "startup setting bad, from a widget",
       .window = "strict",
       .name = "sync_startup_setting",
       .body = R"({"desired":"yes"})",
       .error = wrong("desired", "sync_startup_setting", "string \"yes\"", "a boolean")},
      {.what = "startup setting valid, from a widget",
       .window = "strict",
       .name = "sync_startup_setting",
       .body = R"({"desired":true})",
       .error = kRestricted},
      {.what = "startup setting off from main, not enabled: nothing changes",
       .name = "sync_startup_setting",
       .body = R"({"desired":false})"},
      {.what = "startup setting on from main registers",
       .name = "sync_startup_setting",
       .body = R"({"desired":true})",
       .log = {"autostart.enable"}},
      {.what = "startup setting on from main, failed registration",
       .name = "sync_startup_setting",
       .body = R"({"desired":true})",
       .fail = {"autostart.enable"},
       .error = "enable failed",
       .log = {"autostart.enable"}},

      {.what = "calendar missing content from a widget",
       .window = "ring",
       .name = "save_prayer_calendar",
       .body = R"({"startDate":"2026-01-01","endDate":"2026-01-31"})",
       .error = missing("content", "save_prayer_calendar")},
      {.what = "calendar valid from a widget",
       .window = "ring",
       .name = "save_prayer_calendar",
       .body = R"({"startDate":"a","endDate":"b","content":"c"})",
       .error = kRestricted},
      {.what = "calendar raw body",
       .name = "save_prayer_calendar",
       .body = "BEGIN:VCALENDAR",
       .raw = true,
       .error = bad("startDate", "save_prayer_calendar", kRawReason)},
      {.what = "calendar from main without a download folder",
       .name = "save_prayer_calendar",
       .body = R"({"startDate":"a","endDate":"b","content":"c"})",
       .error = "Downloads folder is unavailable"},
      {.what = "calendar when the pool is closed",
       .name = "save_prayer_calendar",
       .fail = {"spawn_blocking"},
       .error = "the pool is closed"},

      {.what = "schedule malformed from a widget",
       .window = "ring",
       .name = "sync_runtime_schedule_command",
       .body = R"({"payload":5})",
       .error = wrong("payload", "sync_runtime_schedule_command", "integer `5`", "struct RuntimeSchedulePayload")},
      {.what = "schedule missing payload from a widget",
       .window = "ring",
       .name = "sync_runtime_schedule_command",
       .body = R"({"events":[]})",
       .error = missing("payload", "sync_runtime_schedule_command")},
      {.what = "schedule valid from a widget",
       .window = "ring",
       .name = "sync_runtime_schedule_command",
       .body = R"({"payload":{"events":[]}})",
       .error = kRestricted},
      {.what = "schedule valid from main",
       .name = "sync_runtime_schedule_command",
       .body = R"({"payload":{"events":[]}})"},
      {.what = "schedule without its state",
       .name = "sync_runtime_schedule_command",
       .body = R"({"payload":5})",
       .schedule_registered = false,
       .error =
           "state `RuntimeScheduleState` is not registered, so command `sync_runtime_schedule_command` cannot run"},
  };
  return table;
}

// Replies are collected in a list and not in a single slot, so a request that is answered twice or
// not at all can be told from a correct one.
struct Outcome {
  bool handled = false;
  std::vector<Result<Json>> replies;
  std::vector<std::string> log;
};

// Builds a new application for each row, so no visibility, state or failure carries over. The
// arrangement has to be complete before the request is dispatched, and the log is read only after
// the queues have been emptied.
Outcome run(const Case& c) {
  auto app = salvek::testing::application_app();
  // The label must name a window of the application, since the result is used unchecked. Setting
  // the field directly leaves no show call in the log.
  for (const auto& label : c.visible) app->window(label)->state.visible = true;
  for (const auto& label : c.removed) app->remove_window(label);
  if (c.lock != Lock::Unregistered) {
    // Only Lock::On makes the flag true. KeeperState is not added anywhere in this function, which
    // is why the rows for the keeper commands expect the "not registered" error.
    auto state =
        std::make_shared<FinalPauseState>(FinalPauseState{std::make_shared<salvek::shell::Guarded<FinalPause>>(),
                                                          std::make_shared<std::atomic<bool>>(c.lock == Lock::On)});
    // Done before the state is handed to the application, so the first command to open the value
    // already finds it poisoned.
    if (c.lock == Lock::Poisoned) state->final_pause->poison();
    app->manage_state(state);
  }
  if (c.schedule_registered) app->manage_state(std::make_shared<salvek::schedule::RuntimeScheduleState>());
  app->fail = c.fail;

  // Shared with the reply callback, which may be stored and called later from a queued task; the
  // callback's own reference keeps the outcome alive for as long as it exists.
  auto outcome = std::make_shared<Outcome>();
  salvek::shell::CommandRequest request;
  request.name = c.name;
  request.body = c.body;
  request.body_is_raw_bytes = c.raw;
  request.window_label = c.window;
  request.reply = [outcome](Result<Json> r) { outcome->replies.push_back(std::move(r)); };
  // The return value says only whether the name belongs to a command. An error reply still counts
  // as handled. The request is moved from and must not be read afterwards.
  outcome->handled = salvek::frame::call_command_dispatcher(app, std::move(request));
  // Pool tasks run before the main-thread queue, so whatever a pool task posts to the main thread
  // is run as well before the outcome is read.
  app->drain_blocking();
  app->drain_main_thread();
  // Taken after both drains; otherwise calls made by queued work would be missing from the
  // comparison.
  outcome->log = app->take_log();
  return *outcome;
}

TEST(Dispatcher, RequestTable) {
  for (const auto& c : cases()) {
    // Adds the row's description to any failure below, as the assertions themselves do not say
    // which row they belong to.
    SCOPED_TRACE(c.what);
    const Outcome out = run(c);
    EXPECT_EQ(out.handled, c.handled);
    // For an unknown name the dispatcher must stay silent and leave the answer to the shell; a
    // reply from here would be a second one. The log is still compared below and must be empty.
    if (!c.handled) {
      EXPECT_TRUE(out.replies.empty());
    } else {
      // Protects the access to the first element. A failed ASSERT leaves the whole test, so the
      // rows after it are not run.
      ASSERT_EQ(out.replies.size(), 1u);
      const auto& reply = out.replies[0];
      if (c.error) {
        // The streamed value is evaluated only when the assertion fails, which is when the reply
        // does hold a value; the success branch does the same with the error.
        ASSERT_FALSE(reply.ok()) << reply.value().dump();
        EXPECT_EQ(reply.error(), *c.error);
      } else {
        ASSERT_TRUE(reply.ok()) << reply.error();
        // Rows that succeed all expect null. Commands that answer with data are checked in the
        // tests further down.
        EXPECT_TRUE(reply.value().is_null()) << reply.value().dump();
      }
    }
    // Compares length, order and text, so one extra call fails the row just as a missing one does.
    EXPECT_THAT(out.log, ::testing::ElementsAreArray(c.log));
  }
}

// Any window writes a user's key through; the session's first page start is brought in line with the
// keeper while other windows wait for it; only the main window hears, once, that something was put back.
TEST(Dispatcher, KeeperThroughTheCommands) {
  const auto root = std::filesystem::temp_directory_path() / ("salvek-dispatch-keeper-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  {
    // Plays an earlier session that kept one value and finished its sync. The braces destroy this
    // keeper before the application's KeeperState is created on the same two folders, so the value
    // can only reach it through the disk.
    salvek::frame::Keeper keeper(root / "keeper", root / "kept");
    ASSERT_TRUE(keeper.keep("salvek.trackingStart", std::string("\"2026-12-01\"")).ok());
    (void)keeper.sync_for({});
    keeper.synced();
  }
  auto app = salvek::testing::application_app();
  app->manage_state(std::make_shared<salvek::frame::KeeperState>(root / "keeper", root / "kept"));
  // Sends one request, runs the queued work and expects exactly one reply. Capturing the local
  // list by reference works because the reply arrives during the drains, before the lambda
  // returns. With no reply it reports the failure and hands back a null value instead of reading
  // an empty list.
  const auto call = [&](const char* window, const char* name, const std::string& body) {
    std::vector<Result<Json>> replies;
    salvek::shell::CommandRequest request;
    request.name = name;
    request.body = body;
    request.window_label = window;
    request.reply = [&](Result<Json> r) { replies.push_back(std::move(r)); };
    EXPECT_TRUE(salvek::frame::call_command_dispatcher(app, std::move(request)));
    app->drain_blocking();
    app->drain_main_thread();
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Result<Json>(Json()) : replies[0];
  };
  // The text is itself JSON, escaped into a string: what is kept is the text {"city":"x"}, not an
  // object. That is why it comes back below as a string.
  EXPECT_TRUE(call("pause", "keep_stored_value", R"({"key":"salvek.config","text":"{\"city\":\"x\"}"})").ok());
  // An explicit null removes the value that the earlier session kept. Leaving text out is a
  // different matter and is refused below.
  EXPECT_TRUE(call("main", "keep_stored_value", R"({"key":"salvek.trackingStart","text":null})").ok());
  EXPECT_TRUE(call("main", "keep_stored_value", R"({"key":"salvek.prayers","text":"{}"})").ok());
  // The error is searched for as a part of the reply, so a row may give only the telling piece and
  // leave out the frame around it.
  struct Refusal {
    const char* what;
    std::string body;
    std::string error;
  };
  const std::string too_big(salvek::frame::kKeptValueMaxBytes, 'x');
  const Refusal refusals[] = {
      {"a key not the program's", R"({"key":"not.ours","text":"1"})", "not a stored key of the program"},
      {"no text: not taken as a removal", R"({"key":"salvek.config"})", missing("text", "keep_stored_value")},
      {"a number for the text", R"({"key":"salvek.config","text":1})",
       "invalid type: integer `1`, expected a string or null"},
      {"more than the page store holds", R"({"key":"salvek.config","text":")" + too_big + R"("})",
       "the value of salvek.config is 10485760 bytes, more than the 10485760 that can be kept"},
  };
  for (const auto& r : refusals) {
    const auto refused = call("ring", "keep_stored_value", r.body);
    ASSERT_FALSE(refused.ok()) << r.what;
    EXPECT_NE(refused.error().find(r.error), std::string::npos) << r.what << ": " << refused.error();
  }
  // An array is refused although it is empty. This comes before the first valid restore and must
  // not count as a page start, because the request from ring that follows is still treated as the
  // first.
  EXPECT_EQ(call("main", "restore_stored_values", R"({"held":[]})").error(),
            wrong("held", "restore_stored_values", "array", "an object"));

  // The first page to start is brought in line; a second waits until that page says it is done.
  const auto first = call("ring", "restore_stored_values",
                          R"({"held":{"salvek.prayers":"2:5465b825","salvek.trackingStart":"1:00000000"}})");
  ASSERT_TRUE(first.ok());
  // The page still holds this key although its value was removed through null above, so the page
  // is told to drop it.
  EXPECT_EQ(first.value()["remove"], (Json{"salvek.trackingStart"}));
  // The page did not list salvek.config, which is kept, so its text is sent. salvek.prayers, which
  // the page did list, appears in neither answer.
  EXPECT_EQ(first.value()["put"], (Json{{"salvek.config", "{\"city\":\"x\"}"}}));
  EXPECT_FALSE(first.value().contains("notice")) << "only the main window is told";
  const auto waiting = call("main", "restore_stored_values", R"({"held":{}})");
  // Ring has not yet reported that it applied its changes, so main gets no data, just the request
  // to wait, and its notice is held back too.
  EXPECT_EQ(waiting.value()["wait"], true);
  EXPECT_FALSE(waiting.value().contains("notice"));
  // The applied flag is ring's report that it has finished; from here on other windows no longer
  // wait.
  EXPECT_TRUE(call("ring", "restore_stored_values", R"({"held":{},"applied":true})").ok());
  const auto main = call("main", "restore_stored_values", R"({"held":{}})");
  EXPECT_FALSE(main.value().contains("wait"));
  // Main listed no keys at all, and salvek.config is kept, yet nothing is sent: values are put
  // back for the session's first sync and not for later pages.
  EXPECT_EQ(main.value()["put"], Json::object()) << "later in the session nothing is put back";
  // What was restored went to ring, but the notice was saved for main. setAside is present with
  // null and not left out, so the page can read both fields.
  EXPECT_EQ(main.value()["notice"], (Json{{"restored", true}, {"setAside", nullptr}}));
  EXPECT_FALSE(call("main", "restore_stored_values", R"({"held":{}})").value().contains("notice")) << "told once";
  std::filesystem::remove_all(root);
}

// A page being brought in line that is lost before it says so holds the others back for a grace only.
TEST(Dispatcher, KeeperSyncOfALostPageIsTakenOverAfterItsGrace) {
  const auto root = std::filesystem::temp_directory_path() / ("salvek-dispatch-grace-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  auto app = salvek::testing::application_app();
  // The folders are new, so this keeper starts with nothing kept, unlike in the test above.
  app->manage_state(std::make_shared<salvek::frame::KeeperState>(root / "keeper", root / "kept"));
  // Sends the same held list for any window, so differences between the answers come only from the
  // order of the calls and from the clock. at(0) throws if no reply came, which fails the test
  // instead of reading past the end.
  const auto restore = [&](const char* window) {
    std::vector<Result<Json>> replies;
    salvek::shell::CommandRequest request;
    request.name = "restore_stored_values";
    request.body = R"({"held":{"salvek.config":"1:00000000"}})";
    request.window_label = window;
    request.reply = [&](Result<Json> r) { replies.push_back(std::move(r)); };
    EXPECT_TRUE(salvek::frame::call_command_dispatcher(app, std::move(request)));
    app->drain_blocking();
    return replies.at(0).value();
  };
  // The page holds a value that the keeper lacks, so the key is listed under seed and not under
  // remove. Main then never sends applied, as if the page had been lost.
  EXPECT_EQ(restore("main")["seed"], (Json{"salvek.config"}));
  EXPECT_EQ(restore("ring")["wait"], true);
  // Moves the shell's simulated clock, so nothing really sleeps. The step is exactly the grace,
  // which pins the limit: once that much time has passed, the sync is already free to be taken
  // over.
  app->steady_now_ms += salvek::frame::kKeeperSyncGraceMs;
  const auto taken = restore("ring");
  EXPECT_FALSE(taken.contains("wait"));
  // Nothing was kept in the meantime, so ring takes over the same task that main was given.
  EXPECT_EQ(taken["seed"], (Json{"salvek.config"}));
  std::filesystem::remove_all(root);
}

TEST(Dispatcher, CalendarSaveRepliesFromItsTaskOnly) {
  auto app = salvek::testing::application_app();
  std::vector<Result<Json>> replies;
  salvek::shell::CommandRequest request;
  request.name = "save_prayer_calendar";
  // Lacks content and is sent from a widget, so two checks could refuse it; the reply must name
  // the missing argument.
  request.body = R"({"startDate":"a","endDate":"b"})";
  request.window_label = "ring";
  request.reply = [&](Result<Json> r) { replies.push_back(std::move(r)); };
  EXPECT_TRUE(salvek::frame::dispatch_command(app, std::move(request)));
  // Even an argument error must not be answered during dispatch. It is worked out in the pool
  // task, like the rest of the save.
  EXPECT_TRUE(replies.empty());
  // The drain returns how many tasks it ran; exactly one shows that the request was queued once.
  EXPECT_EQ(app->drain_blocking(), 1u);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error(), missing("content", "save_prayer_calendar"));
}

// A save through the dispatcher: the reply comes from the pool task, the file lands in the download
// folder and the folder (not the file) is handed to the opener; a widget's request writes nothing.
TEST(Dispatcher, CalendarSaveWritesTheFileAndOpensItsFolder) {
  namespace fs = std::filesystem;
  // A folder of its own, emptied first, because the test expects the plain name and then (2),
  // which a leftover file would shift.
  const fs::path dir = fs::temp_directory_path() / ("salvek-dispatch-calendar-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Must be a calendar that the save accepts; otherwise the request from main would fail on its
  // text and never reach the folder or the opener.
  const std::string content =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Salvek//Prayer Calendar//AR\r\nBEGIN:VEVENT\r\nUID:u\r\n"
      "DTSTAMP:20250301T000000Z\r\nDTSTART:20250301T030000Z\r\nDTEND:20250301T040000Z\r\nSUMMARY:s\r\n"
      "TRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
      "X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  auto app = salvek::testing::application_app();
  // Gives the in-memory shell a download folder. Without one the same command answers "Downloads
  // folder is unavailable", as the request table shows.
  app->downloads = dir.string();
  // Dispatches, checks that nothing is answered yet, runs the one queued task and returns its
  // reply. If no reply came, an error takes its place, so the callers' checks fail cleanly.
  const auto save = [&](const char* window) {
    std::vector<Result<Json>> replies;
    salvek::shell::CommandRequest request;
    request.name = "save_prayer_calendar";
    // Built through Json and not by pasting text, because the CRLFs in the content have to be
    // escaped inside a JSON string. Start and end are the same day, which is a valid range.
    request.body = Json{{"startDate", "2025-03-01"}, {"endDate", "2025-03-01"}, {"content", content}}.dump();
    request.window_label = window;
    request.reply = [&](Result<Json> r) { replies.push_back(std::move(r)); };
    EXPECT_TRUE(salvek::frame::dispatch_command(app, std::move(request)));
    EXPECT_TRUE(replies.empty()) << "no reply before the task ran";
    EXPECT_EQ(app->drain_blocking(), 1u);
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Result<Json>(salvek::shell::make_error("no reply")) : std::move(replies[0]);
  };

  auto refused = save("ring");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), kRestricted);
  // Arguments and text are valid here, so the window is the only reason for the refusal, and it
  // must take effect before any file is created.
  EXPECT_TRUE(fs::is_empty(dir));

  auto saved = save("main");
  ASSERT_TRUE(saved.ok()) << saved.error();
  const std::string path = (dir / "salvek-calendar-2025-03-01-to-2025-03-01.ics").string();
  const Json expected = {{"folderOpened", true}, {"path", path}};
  EXPECT_EQ(saved.value().dump(), expected.dump());
  // The first look at the log in this test, so the single entry also shows that the refused
  // request from ring opened nothing.
  EXPECT_THAT(app->take_log(), ::testing::ElementsAre("open_folder " + dir.string()));

  // A failed opener must not turn a finished save into an error. The reply still gives the path,
  // which ends in (2) because the first save took the plain name.
  app->fail = {"open_folder"};
  auto unopened = save("main");
  ASSERT_TRUE(unopened.ok()) << unopened.error();
  EXPECT_EQ(unopened.value()["folderOpened"], false);
  EXPECT_EQ(unopened.value()["path"], (dir / "salvek-calendar-2025-03-01-to-2025-03-01 (2).ics").string());
  fs::remove_all(dir);
}

// The hand-over reaches the store only from main with a well-formed payload; every refusal leaves the
// list and the fired ids as they were.
TEST(Dispatcher, ScheduleHandOverReachesTheStoreOnlyWhenAccepted) {
  using salvek::schedule::ScheduleData;
  auto app = salvek::testing::application_app();
  // The test keeps its own pointer to the state it registers, so it can look into the store
  // directly and not only through replies.
  auto state = std::make_shared<salvek::schedule::RuntimeScheduleState>();
  app->manage_state(state);
  const std::string event = R"({"id":"ID","atMs":5,"title":"t","body":"b","playSound":false,)"
                            R"("playFullAdhan":false,"startFocus":true})";
  // Replaces the two characters of the first upper-case ID in a copy of the event. The search is
  // case sensitive, so it passes over the key "id" and finds the value after it.
  const auto with_id = [&](const std::string& id) {
    std::string e = event;
    return e.replace(e.find("ID"), 2, id);
  };
  // Nothing is drained here: this command must answer while dispatch_command runs, unlike the
  // calendar save, which answers from its task.
  const auto hand_over = [&](const char* window, const std::string& body) {
    std::optional<Result<Json>> reply;
    salvek::shell::CommandRequest request;
    request.name = "sync_runtime_schedule_command";
    request.body = body;
    request.window_label = window;
    request.reply = [&](Result<Json> r) { reply = std::move(r); };
    EXPECT_TRUE(salvek::frame::dispatch_command(app, std::move(request)));
    EXPECT_TRUE(reply.has_value());
    return reply ? reply->ok() : false;
  };
  // Copies the ids, in order, and the fired set in one visit to the guarded data, so both belong
  // to the same moment and can be compared later without holding the lock.
  const auto stored = [&] {
    auto d = state->schedule.with([](ScheduleData& data) {
      std::vector<std::string> ids;
      for (const auto& e : data.events) ids.push_back(e.id);
      return std::make_pair(ids, data.fired);
    });
    EXPECT_TRUE(d.ok());
    return d.value();
  };

  ASSERT_TRUE(hand_over("main", R"({"payload":{"events":[)" + with_id("a") + "," + with_id("b") + "]}}"));
  // Set directly in the store, since handing over a list does not fire anything. With an empty
  // fired set, a refusal that cleared it would go unnoticed.
  ASSERT_TRUE(state->schedule.with([](ScheduleData& d) { d.fired = {"a"}; }));
  const auto before = stored();
  EXPECT_EQ(before.first, (std::vector<std::string>{"a", "b"}));

  struct Refused {
    const char* what;
    const char* window;
    std::string body;
  };
  // Each row would leave a trace if accepted: the id c would appear, or an empty list would wipe a
  // and b. The first two fail on the window alone. The third has a valid first event and a broken
  // second, so it also shows that a list is taken whole or not at all.
  const Refused refused[] = {
      {"valid, from ring", "ring", R"({"payload":{"events":[)" + with_id("c") + "]}}"},
      {"valid, from \"Main\"", "Main", R"({"payload":{"events":[]}})"},
      {"second event lacks body, from main", "main",
       R"({"payload":{"events":[)" + with_id("c") + R"(,{"id":"d","atMs":1}]}})"},
      {"payload missing, from main", "main", R"({"events":[]})"},
      {"one-element array, from main", "main", R"({"payload":[{"events":[]}]})"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(hand_over(r.window, r.body));
    // Always compared with the state from before the loop, so a change made by one row would fail
    // that row and those after it.
    EXPECT_EQ(stored(), before);
  }
  // Covers the accepted hand-over as well: storing a list makes no window call.
  EXPECT_TRUE(app->log().empty());
}

TEST(Dispatcher, MainWindowGuardIsByteExact) {
  using salvek::commands::ensure_main_window;
  EXPECT_TRUE(ensure_main_window("main").ok());
  // Differences in case, a trailing space, a shorter and a longer label, and an empty one; a
  // prefix or case-insensitive comparison would let at least one of them through.
  for (std::string_view label : {"Main", "main ", "mai", "mainx", "", "strict"}) {
    auto s = ensure_main_window(label);
    ASSERT_FALSE(s.ok()) << label;
    EXPECT_EQ(s.error(), kRestricted);
  }
  // The explicit length of 5 keeps the NUL in the view. A comparison that stopped at the NUL would
  // take this label for main.
  EXPECT_FALSE(ensure_main_window(std::string_view("main\0", 5)).ok());
}

}  // namespace
