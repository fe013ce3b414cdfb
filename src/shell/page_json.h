// The one reader of JSON text that comes from outside the host: command arguments, event payloads, the
// schedule payload, the hand-over line of a later launch. Copying, comparing and writing a JSON value out
// are recursive, so a value nested a hundred thousand levels deep would overflow the stack; the reader
// refuses anything nested deeper than kMaxJsonDepth before the parser sees it.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace salvek::shell {

using Json = nlohmann::json;

// Arrays and objects inside each other; nothing the pages send comes near.
inline constexpr std::size_t kMaxJsonDepth = 256;

// The value, or why the text is not one: "at byte <n>" (a syntax error, counted from 1), "a number is out
// of range" or "nested deeper than 256 levels".
Result<Json> read_json_text(std::string_view text);

// The same for a caller that answers every refusal alike: JSON null when the text is not a value.
Json read_json_text_or_null(std::string_view text);

}  // namespace salvek::shell
