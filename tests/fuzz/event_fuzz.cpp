// libFuzzer target: the event commands of the page bridge (emit, listen, unlisten) through the page-call
// routing on the in-memory shell, with random names and payloads, and payloads wrapped thousands of
// levels deep.
//
// Input layout: byte 0 flags (bits 0-1 command: emit/listen/unlisten/emit, bits 2-4 calling window,
// bit 5 the calling document is not ours, bit 6 the body is wrapped), byte 1 with bit 6: the body is
// wrapped in byte-1 x 1,000 arrays (up to 255,000 levels), then the argument text.
#include <array>
#include <cstdint>
#include <string>

#include "commands/host_events.h"
#include "shell/memory/shell.h"
#include "shell/page_calls.h"
#include "tests/support/application_app.h"

namespace {

using salvek::shell::Json;
using salvek::shell::Result;

constexpr std::array<const char*, 4> kCommands = {"plugin:event|emit", "plugin:event|listen", "plugin:event|unlisten",
                                                  "plugin:event|emit"};
constexpr std::array<const char*, 8> kWindows = {"main",     "strict",  "ring",  "checkpoint",
                                                 "coaching", "go-hint", "pause", "none"};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct NoHost : salvek::shell::ShellCommandHost {
  salvek::shell::Status start_dragging(salvek::shell::Window&) override { return {}; }
  salvek::shell::Status start_resize_dragging(salvek::shell::Window&, salvek::shell::ResizeDirection) override {
    return {};
  }
  Result<std::vector<salvek::shell::Monitor>> available_monitors() override {
    return std::vector<salvek::shell::Monitor>{};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const std::string command = kCommands[flags & 3];
  const std::string window = kWindows[(flags >> 2) & 7];
  std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  if (flags & 0x40) {
    const size_t depth = static_cast<size_t>(data[1]) * 1000;
    body = R"({"event":"e","payload":)" + std::string(depth, '[') + body + std::string(depth, ']') + "}";
  }

  auto app = salvek::testing::application_app();
  NoHost host;
  salvek::shell::PageCallRouting routing;
  routing.local_page = !(flags & 0x20);
  routing.host_only_events = salvek::events::host_only_event_list();
  routing.allowed = [](std::string_view, std::string_view key) { return key.rfind("plugin:event|", 0) == 0; };

  int replies = 0;
  bool ok = false;
  salvek::shell::route_page_call(app, window, command, body, routing, host, [&](Result<Json> r) {
    ++replies;
    ok = r.ok();
  });
  check(replies == 1);

  const auto emitted = app->emitted();
  const bool emit = command == "plugin:event|emit";
  // An event went out exactly when an emit succeeded, under a name of the rule that is not the host's.
  check(emitted.size() == (emit && ok ? 1u : 0u));
  for (const auto& e : emitted) {
    check(salvek::shell::is_valid_event_name(e.event));
    check(!salvek::events::is_host_only_event(e.event));
    // What went out can be written and read back within the nesting limit.
    check(salvek::shell::read_json_text(e.payload.dump(-1, ' ', false, Json::error_handler_t::replace)).ok());
  }
  if (ok) check(routing.local_page && window != "none");
  return 0;
}
