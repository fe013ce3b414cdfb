#include "shell/page_json.h"

#include <string>

namespace salvek::shell {
namespace {

// The byte (counted from 1) where the nesting passes the limit, or 0. Brackets inside strings do not
// count; the text need not be valid JSON for this pass, the parser judges the rest.
std::size_t too_deep_at(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i + 1;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return 0;
}

}  // namespace

Result<Json> read_json_text(std::string_view text) {
  if (too_deep_at(text) != 0) return make_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    return make_error("at byte " + std::to_string(e.byte));
  } catch (const Json::exception&) {
    // A number too large for a double (1e400) is refused by the parser with its own exception.
    return make_error("a number is out of range");
  }
}

Json read_json_text_or_null(std::string_view text) {
  auto value = read_json_text(text);
  return value ? std::move(value).value() : Json();
}

}  // namespace salvek::shell
