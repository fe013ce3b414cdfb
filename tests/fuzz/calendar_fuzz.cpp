// libFuzzer target: any bytes through the calendar validator, and the export-date rule on the input's
// first bytes. Beyond not crashing, a text that passes must keep the rules that are easy to restate.
#include <cstdint>
#include <string_view>

#include "calendar/calendar_profile.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace salvek::calendar;

  if (size >= 20) {
    const auto start = text.substr(0, 10), end = text.substr(10, 10);
    const bool dates = check_export_dates(start, end).ok();
    check(dates == (is_export_date(start) && is_export_date(end) && start <= end));
  }

  const auto checked = check_calendar_text(text);
  if (!checked.ok()) {
    check(checked.error() == kInvalidCalendarText);
    return 0;
  }
  check(size >= kMinCalendarBytes && size <= kMaxCalendarBytes);
  check(is_well_formed_utf8(text));
  check(text.starts_with("BEGIN:VCALENDAR\r\n") && text.ends_with("END:VCALENDAR\r\n"));
  check(text.find('\0') == std::string_view::npos);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\r') {
      check(i + 1 < size && text[i + 1] == '\n');
      check(i - line_start <= kMaxPhysicalLineBytes);
      line_start = i + 2;
    } else if (text[i] == '\n') {
      check(i > 0 && text[i - 1] == '\r');
    }
  }
  return 0;
}
