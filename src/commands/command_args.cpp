/*
 * Turns a request's JSON body into typed values or a complete refusal text. Each typed reader goes
 * through member(), which calls arguments() to parse the body on first use and then looks up the
 * key. The parsed value or the parse error is kept in the object, so later reads share one
 * outcome. Inner steps return a bare reason, and invalid() adds the key and command around it.
 */
#include "commands/command_args.h"

#include <limits>

#include "shell/page_json.h"

namespace salvek::commands {

using shell::Json;
using shell::Result;

namespace {

constexpr const char* kRawBodyReason = "the arguments arrived as a raw byte body, expected a JSON object";

// These four characters are JSON's whole whitespace set; an empty string counts as blank too,
// since the search finds nothing.
bool is_blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += reason;
  return out;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out += command;
  out += " missing required key ";
  out += key;
  return out;
}

// Scalars show their value, while arrays and objects give only their kind, which keeps a refusal
// short however large the argument is.
std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // dump() quotes and escapes; the parser has already checked the UTF-8.
      return "string " + value.dump();
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    default:
      return "binary";
  }
}

std::string invalid_type_reason(const Json& found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += describe_json_value(found);
  out += ", expected ";
  out += expected;
  return out;
}

CommandArgs::CommandArgs(std::string command, std::string body, bool body_is_raw_bytes)
    : command_(std::move(command)), body_(std::move(body)), raw_(body_is_raw_bytes) {}

// The delegated constructor stores its own strings, so clearing the body later leaves the request
// untouched.
CommandArgs::CommandArgs(const shell::CommandRequest& request)
    : CommandArgs(request.name, request.body, request.body_is_raw_bytes) {}

std::string CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return invalid_args_text(command_, key, reason);
}

Result<const Json*> CommandArgs::arguments() {
  if (raw_) return shell::make_error(kRawBodyReason);
  if (!parsed_) {
    // Set before parsing so that a failure is remembered as well. The body is emptied below, and a
    // second pass would take it for a call without arguments and lose the error.
    parsed_ = true;
    // An empty body is a call without arguments.
    if (!is_blank(body_)) {
      auto parsed = shell::read_json_text(body_);
      if (parsed) {
        value_ = std::move(parsed).value();
      } else {
        parse_error_ = "the arguments are not valid JSON (" + parsed.error() + ")";
      }
    }
    // From here value_ or parse_error_ holds the outcome, so a large text need not stay in memory
    // twice.
    body_.clear();
    body_.shrink_to_fit();
  }
  if (parse_error_) return shell::make_error(*parse_error_);
  return &value_;
}

Result<const Json*> CommandArgs::member(std::string_view key) {
  auto args = arguments();
  if (!args) return shell::make_error(invalid(key, args.error()));
  const Json& object = *args.value();
  // A blank body leaves value_ null and lands here too, so a required key is then reported as
  // missing, not as a wrong type.
  if (!object.is_object()) return static_cast<const Json*>(nullptr);
  auto it = object.find(key);
  if (it == object.end()) return static_cast<const Json*>(nullptr);
  return &*it;
}

// Only an absent member counts as missing. An explicit null is present and reaches convert, which
// refuses it with "invalid type: null" and the expected type.
template <class T, class Convert>
Result<T> CommandArgs::required(std::string_view key, Convert convert) {
  auto found = member(key);
  if (!found) return shell::make_error(found.error());
  if (found.value() == nullptr) return shell::make_error(invalid(key, missing_key_reason(command_, key)));
  return convert(*found.value());
}

Result<bool> CommandArgs::boolean(std::string_view key) {
  return required<bool>(key, [&](const Json& v) -> Result<bool> {
    if (!v.is_boolean()) return shell::make_error(invalid(key, invalid_type_reason(v, "a boolean")));
    return v.get<bool>();
  });
}

// Integers are accepted too, but beyond 2^53 a double may round: 9007199254740993 reads as
// 9007199254740992.
Result<double> CommandArgs::number(std::string_view key) {
  return required<double>(key, [&](const Json& v) -> Result<double> {
    if (!v.is_number()) return shell::make_error(invalid(key, invalid_type_reason(v, "a number")));
    return v.get<double>();
  });
}

Result<int64_t> CommandArgs::integer(std::string_view key) {
  return required<int64_t>(key, [&](const Json& v) -> Result<int64_t> {
    constexpr const char* kExpected = "a signed 64-bit integer";
    // The parser stores every non-negative integer as unsigned, so the range check is on that side;
    // a number written with a fraction or an exponent is a float and refused as such.
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      // 9223372036854775807 passes and the cast below keeps it; 9223372036854775808 is refused
      // instead of turning negative.
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return shell::make_error(invalid(key, invalid_type_reason(v, kExpected)));
      }
      return static_cast<int64_t>(u);
    }
    // Only negative integers get this far. The unsigned test must stay first, because
    // is_number_integer() is true for unsigned values as well and would let 2^63 skip the range
    // check.
    if (v.is_number_integer()) return v.get<int64_t>();
    return shell::make_error(invalid(key, invalid_type_reason(v, kExpected)));
  });
}

Result<std::string> CommandArgs::text(std::string_view key) {
  return required<std::string>(key, [&](const Json& v) -> Result<std::string> {
    if (!v.is_string()) return shell::make_error(invalid(key, invalid_type_reason(v, "a string")));
    return v.get<std::string>();
  });
}

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) {
  auto found = member(key);
  if (!found) return shell::make_error(found.error());
  const Json* v = found.value();
  // Unlike required(), this treats an absent member and an explicit null alike; an empty string
  // still counts as a value.
  if (v == nullptr || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return shell::make_error(invalid(key, invalid_type_reason(*v, "a string or null")));
  return std::optional<std::string>{v->get<std::string>()};
}

}  // namespace salvek::commands
