/*
 * Turns the page's JSON into reminder events, and one event back into JSON text. The payload
 * reader calls the list reader, which calls the event reader; an error at any level is passed up
 * unchanged, so a partly read list never gets out. Each object is read through its own
 * FieldReader, which remembers the first error and turns later reads into no-ops, so callers read
 * every field and ask for the error once at the end. The key names are written separately in the
 * reader and in the writer and have to stay in step.
 */
#include "schedule/schedule_event.h"

#include <limits>

#include "commands/command_args.h"

namespace salvek::schedule {

using shell::Json;
using shell::make_error;
using shell::Result;

namespace {

// These two names end up in the error text as the expected kind when the value is not an object.
constexpr const char* kEventRecord = "struct RuntimeScheduledEvent";
constexpr const char* kPayloadRecord = "struct RuntimeSchedulePayload";

std::string missing_field(const char* key) { return std::string("missing field `") + key + "`"; }

// Reads the fields of one event object in declared order; the first problem met ends the read.
class FieldReader {
 public:
  // Keeps a reference, so the JSON object has to outlive the reader.
  explicit FieldReader(const Json& object) : object_(object) {}

  const std::optional<std::string>& error() const { return error_; }

  void text(const char* key, std::string& out) {
    if (const Json* v = required(key)) {
      if (v->is_string())
        out = v->get<std::string>();
      else
        fail(commands::invalid_type_reason(*v, "a string"));
    }
  }

  // Absent and null both leave `out` empty, while an empty string is kept as a value of its own.
  void optional_text(const char* key, std::optional<std::string>& out) {
    const Json* v = present(key);
    if (v == nullptr || v->is_null()) return;
    if (v->is_string())
      out = v->get<std::string>();
    else
      fail(commands::invalid_type_reason(*v, "a string"));
  }

  // A flag is true or false; null is refused also where the flag has a default.
  void flag(const char* key, bool& out, bool is_required) {
    // An absent optional flag leaves `out` as the caller initialised it, which is false for the
    // flags read here.
    const Json* v = is_required ? required(key) : present(key);
    if (v == nullptr) return;
    if (v->is_boolean())
      out = v->get<bool>();
    else
      fail(commands::invalid_type_reason(*v, "a boolean"));
  }

  void integer(const char* key, int64_t& out) {
    if (const Json* v = required(key)) read_integer(*v, out);
  }

  void optional_integer(const char* key, std::optional<int64_t>& out) {
    const Json* v = present(key);
    if (v == nullptr || v->is_null()) return;
    // Read into a local first, so that a refused number leaves the optional empty rather than
    // holding 0.
    int64_t value = 0;
    if (read_integer(*v, value)) out = value;
  }

 private:
  // The member, or null when it is absent or an earlier field already failed.
  const Json* present(const char* key) {
    // After a failure every field looks absent, which is what stops the remaining reads.
    if (error_) return nullptr;
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
  }

  const Json* required(const char* key) {
    const Json* v = present(key);
    // Null from present() can also mean an earlier failure; only a member that is really absent is
    // reported as missing.
    if (v == nullptr && !error_) fail(missing_field(key));
    return v;
  }

  // The parser keeps integers written without fraction or exponent apart from floats: 1.0 and 1e3
  // arrive as floats, non-negative integers as unsigned, so the range check is on that side.
  bool read_integer(const Json& v, int64_t& out) {
    constexpr const char* kExpected = "a signed 64-bit integer";
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      // Compared as unsigned before the cast, which would otherwise turn a large value negative:
      // 9223372036854775807 is accepted, 9223372036854775808 is refused.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        fail("invalid value: integer `" + v.dump() + "`, expected " + kExpected);
        return false;
      }
      out = static_cast<int64_t>(u);
      return true;
    }
    // This test is also true for unsigned values, so it has to follow the unsigned branch; what
    // reaches it from the parser is negative. An integer below the 64-bit minimum was already
    // parsed as a float and falls through to the type error.
    if (v.is_number_integer()) {
      out = v.get<int64_t>();
      return true;
    }
    fail(commands::invalid_type_reason(v, kExpected));
    return false;
  }

  void fail(std::string text) {
    if (!error_) error_ = std::move(text);
  }

  const Json& object_;
  std::optional<std::string> error_;
};

}  // namespace

// The order of the reads decides which problem is reported: an object without "id" and "title"
// gives the missing field `id`.
Result<RuntimeScheduledEvent> deserialize_runtime_scheduled_event(const Json& value) {
  if (!value.is_object()) return make_error(commands::invalid_type_reason(value, kEventRecord));
  RuntimeScheduledEvent e;
  FieldReader r(value);
  r.text("id", e.id);
  r.optional_text("prayer", e.prayer);
  r.integer("atMs", e.at_ms);
  r.optional_integer("expiresAtMs", e.expires_at_ms);
  r.text("title", e.title);
  r.text("body", e.body);
  r.flag("playSound", e.play_sound, true);
  r.optional_text("sound", e.sound);
  r.flag("playFullAdhan", e.play_full_adhan, true);
  r.flag("startFocus", e.start_focus, true);
  r.flag("showStrict", e.show_strict, false);
  r.flag("finalExperimental", e.final_experimental, false);
  r.optional_text("strictStyle", e.strict_style);
  if (r.error()) return make_error(*r.error());
  return e;
}

Result<std::vector<RuntimeScheduledEvent>> deserialize_runtime_scheduled_events(const Json& value) {
  if (!value.is_array()) return make_error(commands::invalid_type_reason(value, "a sequence"));
  std::vector<RuntimeScheduledEvent> events;
  events.reserve(value.size());
  for (const Json& element : value) {
    auto event = deserialize_runtime_scheduled_event(element);
    // Drops the events read so far; the error text does not say which element was refused.
    if (!event) return make_error(event.error());
    events.push_back(std::move(event).value());
  }
  return events;
}

Result<RuntimeSchedulePayload> deserialize_runtime_schedule_payload(const Json& value) {
  if (!value.is_object()) return make_error(commands::invalid_type_reason(value, kPayloadRecord));
  auto it = value.find("events");
  if (it == value.end()) return make_error(missing_field("events"));
  auto events = deserialize_runtime_scheduled_events(*it);
  if (!events) return make_error(events.error());
  RuntimeSchedulePayload payload{std::move(events).value()};
  // "preview" is read after the list, so a problem in the events is the one reported when both are
  // wrong.
  FieldReader reader(value);
  reader.flag("preview", payload.preview, false);
  if (reader.error()) return make_error(*reader.error());
  return payload;
}

std::string serialize_runtime_scheduled_event(const RuntimeScheduledEvent& e) {
  using Ordered = nlohmann::ordered_json;
  // Both branches build the same JSON type, as the conditional operator needs; an empty optional
  // becomes null instead of a missing key.
  const auto opt = [](const auto& v) { return v ? Ordered(*v) : Ordered(nullptr); };
  // This JSON type keeps insertion order, so the assignments below fix the order of the keys in
  // the text.
  Ordered out;
  out["id"] = e.id;
  out["prayer"] = opt(e.prayer);
  out["atMs"] = e.at_ms;
  out["expiresAtMs"] = opt(e.expires_at_ms);
  out["title"] = e.title;
  out["body"] = e.body;
  out["playSound"] = e.play_sound;
  out["sound"] = opt(e.sound);
  out["playFullAdhan"] = e.play_full_adhan;
  out["startFocus"] = e.start_focus;
  out["showStrict"] = e.show_strict;
  out["finalExperimental"] = e.final_experimental;
  out["strictStyle"] = opt(e.strict_style);
  // An indent of -1 gives the compact form. The replace handler matters because dump throws on
  // invalid UTF-8 by default.
  return out.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

}  // namespace salvek::schedule
