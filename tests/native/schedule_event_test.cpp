// Reader and writer of the reminder event and of the schedule hand-over argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "schedule/runtime_schedule.h"
#include "schedule/schedule_event.h"

namespace {

using salvek::schedule::deserialize_runtime_schedule_payload;
using salvek::schedule::deserialize_runtime_scheduled_event;
using salvek::schedule::extract_schedule_payload_arg;
using salvek::schedule::RuntimeScheduledEvent;
using salvek::schedule::serialize_runtime_scheduled_event;
using salvek::shell::Json;

// The seven required members, and nothing else.
const char* kMinimal =
    R"({"id":"e","atMs":10,"title":"t","body":"b","playSound":false,"playFullAdhan":false,"startFocus":true})";

// One event object with member `key` set to the raw JSON text `value` (or removed when value is empty).
std::string event_with(const std::string& key, const std::string& value) {
  // The value is added as raw text rather than through Json, since parsing and dumping would
  // rewrite spellings such as 1e3 that the tests depend on.
  Json e = Json::parse(kMinimal);
  // Erasing a key that is absent does nothing, so the same helper replaces required members and
  // adds optional or unknown ones.
  e.erase(key);
  std::string text = e.dump();
  // An empty value means removal; an empty JSON string has to be passed with its quotes.
  if (value.empty()) return text;
  // Drops the closing brace so a member can follow: for atMs and 1.5 the text ends in
  // "startFocus":true,"atMs":1.5}. At least six members remain, so the comma is valid.
  text.pop_back();
  return text + ",\"" + key + "\":" + value + "}";
}

// The events are inserted as text, so the caller writes the commas between several of them.
std::string payload_of(const std::string& events) { return R"({"events":[)" + events + "]}"; }

// Json::parse throws on malformed text, so the returned error covers only well-formed JSON of the
// wrong shape.
salvek::shell::Result<salvek::schedule::RuntimeSchedulePayload> read(const std::string& payload_text) {
  return deserialize_runtime_schedule_payload(Json::parse(payload_text));
}

TEST(ScheduleEventReader, MinimalEventGetsDefaults) {
  auto payload = read(payload_of(kMinimal));
  ASSERT_TRUE(payload) << payload.error();
  ASSERT_EQ(payload.value().events.size(), 1u);
  const auto& e = payload.value().events[0];
  EXPECT_EQ(e.id, "e");
  EXPECT_EQ(e.at_ms, 10);
  EXPECT_FALSE(e.prayer);
  EXPECT_FALSE(e.expires_at_ms);
  EXPECT_FALSE(e.sound);
  // An absent sound or style stays unset, which differs from an empty string; the two flags below
  // have no unset state and fall back to false.
  EXPECT_FALSE(e.strict_style);
  EXPECT_FALSE(e.show_strict);
  EXPECT_FALSE(e.final_experimental);
  EXPECT_TRUE(e.start_focus);
  // The writer puts out all thirteen keys in its own fixed order, whatever the input held: the
  // seven given members come back with three nulls and three more values filled in as defaults or
  // kept.
  EXPECT_EQ(serialize_runtime_scheduled_event(e),
            R"({"id":"e","prayer":null,"atMs":10,"expiresAtMs":null,"title":"t","body":"b","playSound":false,)"
            R"("sound":null,"playFullAdhan":false,"startFocus":true,"showStrict":false,)"
            R"("finalExperimental":false,"strictStyle":null})");
}

TEST(ScheduleEventReader, AcceptedValues) {
  // Both ends of the 64-bit range must survive exactly; reading them through a double would round
  // the maximum up to 9223372036854775808.
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  struct Case {
    std::string key, value;
    std::function<bool(const RuntimeScheduledEvent&)> check;
  };
  // Null is accepted for the optional time and texts and leaves them unset. Strings are kept as
  // they come, with their outer spaces, and an empty one counts as a present value. Times are not
  // compared with each other.
  const Case cases[] = {
      {"atMs", "-5", [](auto& e) { return e.at_ms == -5; }},
      {"atMs", "-0", [](auto& e) { return e.at_ms == 0; }},
      {"atMs", "9223372036854775807", [&](auto& e) { return e.at_ms == max; }},
      {"atMs", "-9223372036854775808", [&](auto& e) { return e.at_ms == min; }},
      {"expiresAtMs", "null", [](auto& e) { return !e.expires_at_ms; }},
      {"expiresAtMs", "5", [](auto& e) { return e.expires_at_ms == 5; }},  // before atMs: kept as is
      {"prayer", "null", [](auto& e) { return !e.prayer; }},
      {"prayer", R"("fajr")", [](auto& e) { return e.prayer == "fajr"; }},
      {"strictStyle", R"(" Ring ")", [](auto& e) { return e.strict_style == " Ring "; }},
      {"sound", R"("")", [](auto& e) { return e.sound == ""; }},
      {"id", R"("")", [](auto& e) { return e.id.empty(); }},
      {"title", R"("  \u0635\u0644\u0627\u0629  ")", [](auto& e) { return e.title == "  صلاة  "; }},
      {"showStrict", "true", [](auto& e) { return e.show_strict; }},
      {"finalExperimental", "true", [](auto& e) { return e.final_experimental; }},
      // Unknown members, whatever they hold, are skipped; so is a key that differs only in case.
      {"extra", R"({"nested":[1.5,null]})", [](auto& e) { return e.id == "e"; }},
      {"ShowStrict", "7", [](auto& e) { return !e.show_strict; }},
  };
  for (const auto& c : cases) {
    // Each case changes one member of the minimal event, so a failure points to that member alone.
    auto payload = read(payload_of(event_with(c.key, c.value)));
    ASSERT_TRUE(payload) << c.key << "=" << c.value << ": " << payload.error();
    EXPECT_TRUE(c.check(payload.value().events.at(0))) << c.key << "=" << c.value;
  }
}

TEST(ScheduleEventReader, RefusedValuesNameTheProblem) {
  // The shared ending of the messages for both time fields; the start of each message names the
  // kind of value that was found.
  const std::string i64 = "expected a signed 64-bit integer";
  struct Case {
    std::string key, value, error;
  };
  // The wording follows how the JSON parser stored the number. 9223372036854775808 is one above
  // the signed maximum but fits an unsigned 64-bit integer, so it is an integer of invalid value.
  // 18446744073709551616 is 2^64 and fits neither, so it is held as a double and reported as
  // floating point, as is anything below the signed minimum. 1.0 and 1e3 are refused although
  // their values are whole.
  const Case cases[] = {
      {"atMs", "1.5", "invalid type: floating point `1.5`, " + i64},
      {"atMs", "1.0", "invalid type: floating point `1.0`, " + i64},
      {"atMs", "1e3", "invalid type: floating point `1000.0`, " + i64},
      {"atMs", "9223372036854775808", "invalid value: integer `9223372036854775808`, " + i64},
      {"atMs", "18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, " + i64},
      {"atMs", "-9223372036854775809", "invalid type: floating point `-9.223372036854776e+18`, " + i64},
      {"atMs", R"("5")", "invalid type: string \"5\", " + i64},
      {"atMs", "null", "invalid type: null, " + i64},
      {"expiresAtMs", "2.5", "invalid type: floating point `2.5`, " + i64},
      {"expiresAtMs", "true", "invalid type: boolean `true`, " + i64},
      {"id", "null", "invalid type: null, expected a string"},
      {"title", "5", "invalid type: integer `5`, expected a string"},
      {"body", "[]", "invalid type: array, expected a string"},
      {"prayer", "5", "invalid type: integer `5`, expected a string"},
      {"strictStyle", "false", "invalid type: boolean `false`, expected a string"},
      {"sound", "{}", "invalid type: object, expected a string"},
      {"showStrict", "null", "invalid type: null, expected a boolean"},
      {"showStrict", "1", "invalid type: integer `1`, expected a boolean"},
      {"finalExperimental", "0", "invalid type: integer `0`, expected a boolean"},
      {"startFocus", R"("true")", "invalid type: string \"true\", expected a boolean"},
      {"playSound", "null", "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto payload = read(payload_of(event_with(c.key, c.value)));
    // A failed assertion ends the whole table here, as error() has a meaning only on a refused
    // result.
    ASSERT_FALSE(payload) << c.key << "=" << c.value;
    // The full text is compared, so a change of wording in the reader has to be made here as well.
    EXPECT_EQ(payload.error(), c.error) << c.key << "=" << c.value;
  }
}

TEST(ScheduleEventReader, EveryRequiredFieldIsRequired) {
  // These are the members of the minimal event; each round removes one and leaves the other six,
  // so the message can name only that one.
  for (const char* key : {"id", "atMs", "title", "body", "playSound", "playFullAdhan", "startFocus"}) {
    auto payload = read(payload_of(event_with(key, "")));
    ASSERT_FALSE(payload) << key;
    EXPECT_EQ(payload.error(), std::string("missing field `") + key + "`");
  }
  // A key in another case does not stand in for the real one.
  auto renamed = read(payload_of(event_with("atMs", "").insert(1, R"("AtMs":10,)")));
  // The renamed key was inserted just after the opening brace and is skipped as unknown, so atMs
  // counts as missing.
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error(), "missing field `atMs`");
}

TEST(ScheduleEventReader, RefusedPayloadShapes) {
  struct Case {
    std::string payload, error;
  };
  // A missing list and a null list give different errors, and key names are matched by exact case.
  // One bad element refuses the whole payload. The preview flag may be left out but not be null,
  // unlike the optional members of an event.
  const Case cases[] = {
      {"null", "invalid type: null, expected struct RuntimeSchedulePayload"},
      {"[[]]", "invalid type: array, expected struct RuntimeSchedulePayload"},
      {R"("events")", "invalid type: string \"events\", expected struct RuntimeSchedulePayload"},
      {"{}", "missing field `events`"},
      {R"({"Events":[]})", "missing field `events`"},
      {R"({"events":null})", "invalid type: null, expected a sequence"},
      {R"({"events":{}})", "invalid type: object, expected a sequence"},
      // The good event before a bad element is not kept either.
      {payload_of(std::string(kMinimal) + ",5"), "invalid type: integer `5`, expected struct RuntimeScheduledEvent"},
      {payload_of(std::string(kMinimal) + "," + event_with("body", "")), "missing field `body`"},
      {R"({"events":[],"preview":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"events":[],"preview":null})", "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) {
    auto payload = read(c.payload);
    ASSERT_FALSE(payload) << c.payload;
    EXPECT_EQ(payload.error(), c.error) << c.payload;
  }
}

TEST(ScheduleEventReader, ListIsKeptAsReceived) {
  // Unknown members beside the list are skipped, an empty list is valid, and preview is false when
  // absent.
  auto empty = read(R"({"events":[],"other":{"x":1}})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.value().events.empty());
  EXPECT_FALSE(empty.value().preview);
  auto preview = read(R"({"events":[],"preview":true})");
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview.value().preview);

  // Same id twice, in order; nothing is de-duplicated or sorted.
  auto twice = read(payload_of(event_with("atMs", "30") + "," + event_with("atMs", "20")));
  ASSERT_TRUE(twice);
  ASSERT_EQ(twice.value().events.size(), 2u);
  // The later time comes first in the input and must stay first, so code that needs events in time
  // order cannot rely on the reader for it.
  EXPECT_EQ(twice.value().events[0].at_ms, 30);
  EXPECT_EQ(twice.value().events[1].at_ms, 20);
}

TEST(ScheduleEventWriter, WritesEveryKeyInOrderWithStandardEscapes) {
  RuntimeScheduledEvent e;
  e.id = "2026-12-15:fajr:adhan";
  e.prayer = "fajr";
  // The two extremes show that times are written as plain integers with every digit, not through a
  // floating point value.
  e.at_ms = std::numeric_limits<int64_t>::min();
  e.expires_at_ms = std::numeric_limits<int64_t>::max();
  e.title = "حان\nالفجر \"الآن\"";
  e.body = "a\\b\t\x01/";
  e.play_sound = true;
  e.sound = "adhan";
  e.play_full_adhan = true;
  e.start_focus = true;
  e.show_strict = true;
  e.final_experimental = true;
  e.strict_style = "ring";
  const std::string text = serialize_runtime_scheduled_event(e);
  EXPECT_EQ(text, R"({"id":"2026-12-15:fajr:adhan","prayer":"fajr","atMs":-9223372036854775808,)"
                  R"("expiresAtMs":9223372036854775807,"title":"حان\nالفجر \"الآن\"","body":"a\\b\t\u0001/",)"
                  R"("playSound":true,"sound":"adhan","playFullAdhan":true,"startFocus":true,"showStrict":true,)"
                  R"("finalExperimental":true,"strictStyle":"ring"})");
  // Reading the text back must give an equal event, which ties the writer's key names and number
  // format to the reader's.
  auto back = deserialize_runtime_scheduled_event(Json::parse(text));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value(), e);
}

TEST(ScheduleEventWriter, DoesNotFailOnBrokenText) {
  RuntimeScheduledEvent e;
  // Neither byte can occur in valid UTF-8, and a strict JSON dump would throw on them.
  e.title = "\xff\xfe";
  const std::string text = serialize_runtime_scheduled_event(e);
  // Each broken byte becomes one replacement character, EF BF BD in UTF-8, so two are expected.
  // The middle piece is an ordinary literal because raw strings do not process hex escapes.
  EXPECT_NE(text.find(R"("title":")"
                      "\xEF\xBF\xBD\xEF\xBF\xBD"
                      R"(")"),
            std::string::npos)
      << text;
  // With exceptions switched off, parse returns a discarded value for bad input, so this checks
  // that the repaired text is valid JSON.
  EXPECT_FALSE(Json::parse(text, nullptr, false).is_discarded());
}

TEST(SchedulePayloadArgument, RefusalsCarryTheInvalidArgumentsFrame) {
  // Every refusal starts with this text, whether the payload key is missing or its content is
  // wrong.
  const std::string frame = "invalid args `payload` for command `sync_runtime_schedule_command`: ";
  struct Case {
    std::string body, error;
  };
  // A key in another case and an array body both count as a missing payload. A null payload does
  // have its key, so it gets as far as the type error. The last event lacks more than atMs, but
  // only the first missing member is reported.
  const Case cases[] = {
      {R"({})", frame + "command sync_runtime_schedule_command missing required key payload"},
      {R"({"Payload":{"events":[]}})", frame + "command sync_runtime_schedule_command missing required key payload"},
      {R"([{"events":[]}])", frame + "command sync_runtime_schedule_command missing required key payload"},
      {R"({"payload":null})", frame + "invalid type: null, expected struct RuntimeSchedulePayload"},
      {R"({"payload":{"events":[{"id":"x"}]}})", frame + "missing field `atMs`"},
  };
  for (const auto& c : cases) {
    // This takes the unparsed request body, unlike read(), which is given the payload itself.
    auto payload = extract_schedule_payload_arg(c.body);
    ASSERT_FALSE(payload) << c.body;
    EXPECT_EQ(payload.error(), c.error) << c.body;
  }
  // A member beside the payload is ignored, just as unknown members inside it are.
  auto good = extract_schedule_payload_arg(R"({"payload":)" + payload_of(kMinimal) + R"(,"other":1})");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good.value().events.size(), 1u);
}

}  // namespace
