// libFuzzer target: random command names, windows, shell failures and argument bodies through the
// dispatcher on the in-memory shell, plus the argument readers on their own.
//
// Input layout: byte 0 flags (bit 0 raw body, bits 1-2 final-pause state: unregistered/off/locked/
// poisoned, bit 3 no schedule state, bits 4-6 calling window, bit 7 name taken from the data), byte 1
// command and name mutation, byte 2 failing operation, byte 3 removed window, then the body (with bit 7:
// the name, a newline, then the body).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.h"
#include "focus/final_pause.h"
#include "frame/dispatcher.h"
#include "schedule/runtime_schedule.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using salvek::shell::Json;
using salvek::shell::Result;

// The command names from the dispatcher's tables, ordered by length (then table order), the order the
// seeds were written for.
const std::vector<std::string_view>& names() {
  static const std::vector<std::string_view> sorted = [] {
    std::vector<std::string_view> out;
    for (const auto& row : salvek::frame::command_table()) out.push_back(row.name);
    std::stable_sort(out.begin(), out.end(), [](auto a, auto b) { return a.size() < b.size(); });
    return out;
  }();
  return sorted;
}

constexpr std::array<const char*, 8> kWindows = {"main",     "strict",  "ring",  "checkpoint",
                                                 "coaching", "go-hint", "pause", "Main"};
constexpr std::array<const char*, 7> kLabels = {"main", "strict", "ring", "checkpoint", "coaching", "go-hint", "pause"};
constexpr std::array<const char*, 9> kOps = {
    "show",   "hide",       "set_focus",  "set_always_on_top", "set_fullscreen",
    "center", "unminimize", "is_visible", "set_click_through"};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool is_command(std::string_view name) {
  for (auto n : names()) {
    if (n == name) return true;
  }
  return false;
}

std::string mutate(std::string name, unsigned how) {
  switch (how) {
    case 1:
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      break;
    case 2:
      name += ' ';
      break;
    case 3:
      name.pop_back();
      break;
    case 4:
      name += 'x';
      break;
    default:
      break;
  }
  return name;
}

void fuzz_readers(const std::string& body, bool raw) {
  static constexpr std::array<std::string_view, 6> kKeys = {"visible", "endMs", "message", "shape", "payload", ""};
  for (auto key : kKeys) {
    salvek::commands::CommandArgs args("fuzz", body, raw);
    auto member = args.member(key);
    const Json* value = member.ok() ? member.value() : nullptr;
    auto b = args.boolean(key);
    auto n = args.number(key);
    auto i = args.integer(key);
    auto t = args.text(key);
    auto o = args.optional_text(key);
    // Each reader accepts exactly its own kind.
    check(b.ok() == (value && value->is_boolean()));
    check(n.ok() == (value && value->is_number()));
    check(t.ok() == (value && value->is_string()));
    check(o.ok() == (member.ok() && (!value || value->is_null() || value->is_string())));
    if (i.ok()) check(value && value->is_number_integer());
    if (value && value->is_number_float()) check(!i.ok());
    for (const std::string* error : {b.ok() ? nullptr : &b.error(), i.ok() ? nullptr : &i.error()}) {
      if (error) check(error->rfind("invalid args `" + std::string(key) + "` for command `fuzz`: ", 0) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t flags = data[0];
  const bool raw = flags & 1;
  const unsigned lock = (flags >> 1) & 3;
  const bool no_schedule = flags & 8;
  const char* window = kWindows[(flags >> 4) & 7];
  std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);

  std::string name;
  std::string body;
  if (flags & 0x80) {
    const auto nl = rest.find('\n');
    name = rest.substr(0, nl);
    body = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  } else {
    name = mutate(std::string(names()[data[1] % names().size()]), (data[1] / names().size()) % 6);
    body = rest;
  }

  fuzz_readers(body, raw);

  auto app = salvek::testing::application_app();
  if (lock != 0) {
    auto state = std::make_shared<salvek::focus::FinalPauseState>(
        salvek::focus::FinalPauseState{std::make_shared<salvek::shell::Guarded<salvek::focus::FinalPause>>(),
                                       std::make_shared<std::atomic<bool>>(lock == 2)});
    if (lock == 3) state->final_pause->poison();
    app->manage_state(state);
  }
  if (!no_schedule) app->manage_state(std::make_shared<salvek::schedule::RuntimeScheduleState>());
  const unsigned fail = data[2] % (kLabels.size() * kOps.size() + 8);
  if (fail < kLabels.size() * kOps.size()) {
    app->fail.insert(std::string(kLabels[fail / kOps.size()]) + "." + kOps[fail % kOps.size()]);
  } else if (fail == kLabels.size() * kOps.size()) {
    app->fail.insert("spawn_blocking");
  }
  if (data[3] % 16 < kLabels.size()) app->remove_window(kLabels[data[3] % 16]);

  int replies = 0;
  std::string error;
  salvek::shell::CommandRequest request;
  request.name = name;
  request.body = body;
  request.body_is_raw_bytes = raw;
  request.window_label = window;
  request.reply = [&](Result<Json> r) {
    ++replies;
    if (!r.ok()) error = r.error();
  };
  const bool handled = salvek::frame::call_command_dispatcher(app, std::move(request));
  app->drain_blocking();
  app->drain_main_thread();

  check(handled == is_command(name));
  check(replies == (handled ? 1 : 0));
  if (error.rfind("invalid args `", 0) == 0) {
    // A refused argument names this command and touches no window.
    check(error.find("` for command `" + name + "`: ") != std::string::npos);
    check(app->log().empty());
  }
  return 0;
}
