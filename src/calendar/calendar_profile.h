// The narrow iCalendar profile of the prayer-calendar export, and its validator.
//
// The page writes the calendar; the host accepts the text only when it keeps to this profile: one
// VCALENDAR of our own producer id with 1 to 450 busy VEVENTs in UTC, well-formed UTF-8, CR LF line
// ends, physical lines of at most 75 bytes, no parameters and no property outside the two tables in
// calendar_profile.cpp. Nothing is repaired, re-folded or re-encoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace salvek::calendar {

inline constexpr const char* kInvalidExportDatesText = "Invalid export dates";
inline constexpr const char* kInvalidCalendarText = "Invalid prayer calendar export";

inline constexpr std::string_view kProducerId = "-//Salvek//Prayer Calendar//AR";
inline constexpr std::size_t kMinCalendarBytes = 17;
inline constexpr std::size_t kMaxCalendarBytes = std::size_t{1024} * 1024;
inline constexpr std::size_t kMaxPhysicalLineBytes = 75;
inline constexpr std::size_t kMaxEvents = 450;
inline constexpr std::size_t kMaxUidBytes = 200;
inline constexpr std::size_t kMaxSummaryScalars = 160;

// YYYY-MM-DD: 10 bytes, year 1900..2200, month 01..12, day 01..31 (the month's length plays no part).
bool is_export_date(std::string_view text);

// YYYYMMDDTHHMMSSZ: 16 bytes, digits where digits belong; only the shape counts.
bool is_utc_stamp(std::string_view text);

// RFC 3629 UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool is_well_formed_utf8(std::string_view text);

// The length of the well-formed sequence that starts at byte `at` (1 to 4), or 0 when none does.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// The text with every byte that starts no well-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// True when the code point has the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// Both dates keep the export-date rule and the end is not before the start (byte order); otherwise
// "Invalid export dates".
shell::Status check_export_dates(std::string_view start_date, std::string_view end_date);

// The whole text against the profile; the first failing check gives "Invalid prayer calendar export".
shell::Status check_calendar_text(std::string_view content);

// The message of every refusal of the text itself.
shell::Error invalid_calendar_error();

}  // namespace salvek::calendar
