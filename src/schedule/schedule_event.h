// One reminder event as the main page sends it, the list it hands over, and their JSON forms.
//
// The reader is strict about kinds (a flag is true or false, an instant is a JSON integer written
// without fraction or exponent) and lenient about everything else: unknown members are skipped and
// values are kept exactly as received. The writer gives one compact object with all 13 keys in a
// fixed order, the optional ones as null when absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::schedule {

struct RuntimeScheduledEvent {
  std::string id;
  std::optional<std::string> prayer;
  int64_t at_ms = 0;
  std::optional<int64_t> expires_at_ms;
  std::string title;
  std::string body;
  bool play_sound = false;
  std::optional<std::string> sound;
  bool play_full_adhan = false;
  bool start_focus = false;
  bool show_strict = false;
  bool final_experimental = false;
  std::optional<std::string> strict_style;

  bool operator==(const RuntimeScheduledEvent&) const = default;
};

struct RuntimeSchedulePayload {
  std::vector<RuntimeScheduledEvent> events;
  // The list stands in for the plan's while a preview runs: the plan's fired ids are kept meanwhile.
  bool preview = false;

  bool operator==(const RuntimeSchedulePayload&) const = default;
};

// The value of the `payload` argument: an object whose member `events` is the list. The error is the
// reader's reason (without the invalid-arguments frame).
shell::Result<RuntimeSchedulePayload> deserialize_runtime_schedule_payload(const shell::Json& value);

// A JSON array of events; the first refused element refuses the whole list.
shell::Result<std::vector<RuntimeScheduledEvent>> deserialize_runtime_scheduled_events(const shell::Json& value);

shell::Result<RuntimeScheduledEvent> deserialize_runtime_scheduled_event(const shell::Json& value);

// Compact JSON text of one event; never fails (text that is not valid UTF-8 is written with
// replacement characters).
std::string serialize_runtime_scheduled_event(const RuntimeScheduledEvent& event);

}  // namespace salvek::schedule
