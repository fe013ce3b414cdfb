#include "calendar/calendar_profile.h"

#include <array>
#include <cstdint>
#include <string>

namespace salvek::calendar {

using shell::Error;
using shell::make_error;
using shell::Status;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int two_digits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// ---- value rules ----

enum class Rule {
  Exact,           // the value equals `exact`
  NonEmpty,        // any value but the empty one
  Uid,             // 1..200 bytes, each 0x21..0x7E
  Stamp,           // a UTC stamp
  Summary,         // something besides white space, at most 160 scalar values
  PublicOrPrivate  // CLASS
};

struct Property {
  std::string_view name;
  bool required;
  Rule rule;
  std::string_view exact = {};
};

constexpr std::array<Property, 5> kCalendarProperties = {{
    {"PRODID", true, Rule::Exact, kProducerId},
    {"VERSION", true, Rule::Exact, "2.0"},
    {"CALSCALE", false, Rule::Exact, "GREGORIAN"},
    {"X-WR-CALNAME", false, Rule::NonEmpty},
    {"X-WR-TIMEZONE", false, Rule::NonEmpty},
}};

constexpr std::array<Property, 10> kEventProperties = {{
    {"UID", true, Rule::Uid},
    {"DTSTAMP", true, Rule::Stamp},
    {"DTSTART", true, Rule::Stamp},
    {"DTEND", true, Rule::Stamp},
    {"SUMMARY", true, Rule::Summary},
    {"TRANSP", true, Rule::Exact, "OPAQUE"},
    {"STATUS", true, Rule::Exact, "CONFIRMED"},
    {"CLASS", false, Rule::PublicOrPrivate},
    {"X-MICROSOFT-CDO-BUSYSTATUS", true, Rule::Exact, "BUSY"},
    {"X-MICROSOFT-CDO-INTENDEDSTATUS", true, Rule::Exact, "BUSY"},
}};

// Decodes the code point at `at` of text that is already known to be well-formed; advances `at`.
char32_t decode_at(std::string_view s, std::size_t& at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  const int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  char32_t c = b0 & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  at += length;
  return c;
}

bool is_summary(std::string_view value) {
  std::size_t scalars = 0;
  bool has_content = false;
  for (std::size_t at = 0; at < value.size();) {
    const char32_t c = decode_at(value, at);
    if (++scalars > kMaxSummaryScalars) return false;
    if (!is_unicode_white_space(c)) has_content = true;
  }
  return has_content;
}

bool is_uid(std::string_view value) {
  if (value.empty() || value.size() > kMaxUidBytes) return false;
  for (char ch : value) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x21 || b > 0x7E) return false;
  }
  return true;
}

bool keeps_rule(const Property& p, std::string_view value) {
  switch (p.rule) {
    case Rule::Exact:
      return value == p.exact;
    case Rule::NonEmpty:
      return !value.empty();
    case Rule::Uid:
      return is_uid(value);
    case Rule::Stamp:
      return is_utc_stamp(value);
    case Rule::Summary:
      return is_summary(value);
    case Rule::PublicOrPrivate:
      return value == "PUBLIC" || value == "PRIVATE";
  }
  return false;
}

// One component's property lines: each name at most once, each value by its rule. The names seen are
// bits of a mask, by position in the table.
template <std::size_t N>
class PropertySet {
 public:
  explicit PropertySet(const std::array<Property, N>& table) : table_(table) {}

  void clear() { seen_ = 0; }

  // False for a line without ":", a name the table does not list, a repeated name or a bad value.
  bool add(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, colon);
    for (std::size_t i = 0; i < N; ++i) {
      if (table_[i].name != name) continue;
      const uint32_t bit = uint32_t{1} << i;
      if (seen_ & bit) return false;
      seen_ |= bit;
      return keeps_rule(table_[i], line.substr(colon + 1));
    }
    return false;
  }

  bool has_required() const {
    for (std::size_t i = 0; i < N; ++i) {
      if (table_[i].required && !(seen_ & (uint32_t{1} << i))) return false;
    }
    return true;
  }

 private:
  const std::array<Property, N>& table_;
  uint32_t seen_ = 0;
};

bool keeps_frame(std::string_view s) {
  constexpr std::string_view kFirst = "BEGIN:VCALENDAR\r\n";
  constexpr std::string_view kLast = "END:VCALENDAR\r\n";
  return s.starts_with(kFirst) && s.ends_with(kLast);
}

// CR and LF only as CR LF, and no NUL.
bool keeps_line_breaks(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\0') {
      return false;
    }
  }
  return true;
}

// Every piece between CR LF pairs (the last one included) is at most 75 bytes.
bool keeps_physical_lines(std::string_view s) {
  std::size_t start = 0;
  for (;;) {
    const auto end = s.find("\r\n", start);
    const std::size_t length = (end == std::string_view::npos ? s.size() : end) - start;
    if (length > kMaxPhysicalLineBytes) return false;
    if (end == std::string_view::npos) return true;
    start = end + 2;
  }
}

// Removes every CR LF followed by one space. A continuation that begins with a tab stays as it is.
std::string unfold(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 3, "\r\n ") == 0) {
      i += 3;
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool keeps_structure(std::string_view text) {
  enum class State { Outside, Calendar, Event, Closed };
  State state = State::Outside;
  PropertySet calendar(kCalendarProperties);
  PropertySet event(kEventProperties);
  std::size_t events = 0;

  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) continue;

    switch (state) {
      case State::Outside:
        if (line != "BEGIN:VCALENDAR") return false;
        state = State::Calendar;
        break;
      case State::Calendar:
        if (line == "BEGIN:VEVENT") {
          event.clear();
          state = State::Event;
        } else if (line == "END:VCALENDAR") {
          if (events < 1 || events > kMaxEvents || !calendar.has_required()) return false;
          state = State::Closed;
        } else if (!calendar.add(line)) {
          return false;
        }
        break;
      case State::Event:
        if (line == "END:VEVENT") {
          if (!event.has_required()) return false;
          ++events;
          state = State::Calendar;
        } else if (!event.add(line)) {
          return false;
        }
        break;
      case State::Closed:
        return false;
    }
  }
  return state == State::Closed;
}

}  // namespace

bool is_export_date(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(s[i])) return false;
  }
  const int year = two_digits(s, 0) * 100 + two_digits(s, 2);
  const int month = two_digits(s, 5);
  const int day = two_digits(s, 8);
  return year >= 1900 && year <= 2200 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool is_utc_stamp(std::string_view s) {
  if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return false;
  for (std::size_t i = 0; i < 15; ++i) {
    if (i != 8 && !is_digit(s[i])) return false;
  }
  return true;
}

std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  // The lead byte fixes the length and the allowed range of the second byte; later bytes are plain
  // continuation bytes.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 == 0xE0) {
    length = 3, low = 0xA0;  // no overlong three-byte form
  } else if (b0 == 0xED) {
    length = 3, high = 0x9F;  // no surrogate
  } else if (b0 >= 0xE1 && b0 <= 0xEF) {
    length = 3;
  } else if (b0 == 0xF0) {
    length = 4, low = 0x90;  // no overlong four-byte form
  } else if (b0 == 0xF4) {
    length = 4, high = 0x8F;  // nothing above U+10FFFF
  } else if (b0 >= 0xF1 && b0 <= 0xF3) {
    length = 4;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF as the lead
  }
  if (s.size() - i < length) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < low || b1 > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return length;
}

bool is_well_formed_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = utf8_sequence_length(s, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s, i, length);
      i += length;
    }
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

Error invalid_calendar_error() { return make_error(kInvalidCalendarText); }

Status check_export_dates(std::string_view start_date, std::string_view end_date) {
  // Both dates have the same fixed form, so byte order is date order.
  if (!is_export_date(start_date) || !is_export_date(end_date) || end_date < start_date) {
    return make_error(kInvalidExportDatesText);
  }
  return {};
}

Status check_calendar_text(std::string_view content) {
  if (content.size() < kMinCalendarBytes || content.size() > kMaxCalendarBytes) return invalid_calendar_error();
  if (!is_well_formed_utf8(content)) return invalid_calendar_error();
  if (!keeps_frame(content)) return invalid_calendar_error();
  if (!keeps_line_breaks(content)) return invalid_calendar_error();
  if (!keeps_physical_lines(content)) return invalid_calendar_error();
  if (!keeps_structure(unfold(content))) return invalid_calendar_error();
  return {};
}

}  // namespace salvek::calendar
