// Readers of a command's JSON arguments. The page sends its arguments as JSON text; they are parsed
// here, once, with nlohmann::json, which keeps 1, 1.0, 1e3 and 2^63 apart (Qt's own JSON types would
// turn every number into a double). Every refusal is the one invalid-arguments text the pages see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace salvek::commands {

// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

// "command <command> missing required key <key>"
std::string missing_key_reason(std::string_view command, std::string_view key);

// "invalid type: <what was found>, expected <expected>"
std::string invalid_type_reason(const shell::Json& found, std::string_view expected);

// How a value is named in a type refusal: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "array", "object".
std::string describe_json_value(const shell::Json& value);

// The arguments of one request. The body is parsed on the first read only, so a command without JSON
// arguments ignores whatever the page sent. Arguments that are not an object (an array, null) have no
// members. Each reader returns the value or the complete invalid-arguments text for its key.
class CommandArgs {
 public:
  CommandArgs(std::string command, std::string body, bool body_is_raw_bytes);
  explicit CommandArgs(const shell::CommandRequest& request);

  shell::Result<bool> boolean(std::string_view key);
  // Any JSON number, read as a 64-bit float.
  shell::Result<double> number(std::string_view key);
  // A JSON integer within the signed 64-bit range; 1.0, 1e3 and 2^63 are refused.
  shell::Result<int64_t> integer(std::string_view key);
  shell::Result<std::string> text(std::string_view key);
  // A string; a missing member or null is no value.
  shell::Result<std::optional<std::string>> optional_text(std::string_view key);

  // The member itself, for readers of compound arguments: null pointer when the member is missing;
  // an error (already the invalid-arguments text for `key`) when the body is raw bytes or not JSON.
  // The pointer stays valid as long as this object.
  shell::Result<const shell::Json*> member(std::string_view key);

  const std::string& command() const { return command_; }
  std::string invalid(std::string_view key, std::string_view reason) const;

 private:
  // Parses the body once; the error is the reason, without the frame.
  shell::Result<const shell::Json*> arguments();

  template <class T, class Convert>
  shell::Result<T> required(std::string_view key, Convert convert);

  std::string command_;
  std::string body_;
  bool raw_ = false;
  bool parsed_ = false;
  std::optional<std::string> parse_error_;
  shell::Json value_;
};

}  // namespace salvek::commands
