// The iCalendar profile of the calendar export: export dates, stamps, UTF-8 and the text's rules.
#include "calendar/calendar_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace salvek::calendar {
namespace {

using Lines = std::vector<std::string>;

// The last line gets its CR LF as well. Breaks inside an element are kept, which is how tests pass
// in lines that are already folded.
std::string join(const Lines& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// A valid event that the tests vary. Some address lines by position (0 is BEGIN, 1 the UID, 9 the
// intended status), so inserting a line here shifts them. It has no CLASS and no LOCATION, which
// the helpers below use to add lines.
Lines event_lines(const std::string& uid = "export-id-2025-03-01-fajr@salvek.invalid") {
  return {"BEGIN:VEVENT",
          "UID:" + uid,
          "DTSTAMP:20250301T080000Z",
          "DTSTART:20250301T030000Z",
          "DTEND:20250301T040000Z",
          "SUMMARY:صلاة الفجر",
          "TRANSP:OPAQUE",
          "STATUS:CONFIRMED",
          "X-MICROSOFT-CDO-BUSYSTATUS:BUSY",
          "X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY",
          "END:VEVENT"};
}

// The first three lines are required and the last three optional. Tests overwrite index 4, the
// calendar name, so its position must stay.
const Lines kHead = {"BEGIN:VCALENDAR",
                     "VERSION:2.0",
                     "PRODID:-//Salvek//Prayer Calendar//AR",
                     "CALSCALE:GREGORIAN",
                     "X-WR-CALNAME:مواعيد الصلاة",
                     "X-WR-TIMEZONE:Africa/Cairo"};

// The tail can be replaced, which lets a test put calendar properties or padding between the last
// event and the end line.
std::string calendar_of(const Lines& head, const std::vector<Lines>& events, const Lines& tail = {"END:VCALENDAR"}) {
  Lines all = head;
  for (const auto& e : events) all.insert(all.end(), e.begin(), e.end());
  all.insert(all.end(), tail.begin(), tail.end());
  return join(all);
}

// One valid event with one of its lines replaced (or removed when the replacement is empty).
std::string with_event_line(const std::string& prefix, const std::string& replacement) {
  Lines e = event_lines();
  for (auto it = e.begin(); it != e.end(); ++it) {
    // The comparison is with the start of the line, so "STATUS" does not hit the longer names that
    // end in it. The first match is the one changed.
    if (it->starts_with(prefix)) {
      if (replacement.empty()) {
        // Erasing invalidates the iterator, which is harmless because the function returns right
        // after the change.
        e.erase(it);
      } else {
        *it = replacement;
      }
      return calendar_of(kHead, {e});
    }
  }
  // A prefix that the event lacks means "add": the line goes in just before END:VEVENT.
  // with_event_line("LOCATION", "SUMMARY:again") thus builds an event with two summaries.
  e.insert(e.end() - 1, replacement);
  return calendar_of(kHead, {e});
}

std::string with_head_line(const std::string& prefix, const std::string& replacement) {
  Lines head = kHead;
  for (auto it = head.begin(); it != head.end(); ++it) {
    if (it->starts_with(prefix)) {
      if (replacement.empty()) {
        head.erase(it);
      } else {
        *it = replacement;
      }
      return calendar_of(head, {event_lines()});
    }
  }
  // As with events, an unmatched prefix adds the line, here at the end of the head and so directly
  // before the first event. Tests use "METHOD" for this.
  head.push_back(replacement);
  return calendar_of(head, {event_lines()});
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Folds one content line the way the page's writer does: never inside a character.
std::string fold(const std::string& line) {
  std::string out;
  // Counts the bytes of the current physical line, not of the whole content line.
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    // Takes the character's length from its lead byte, so the input must be well-formed UTF-8; a
    // stray continuation byte would count as two.
    const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // The check comes before the character is added, so a character that does not fit moves to the
    // next line whole. After "SUMMARY:" (8 bytes) 33 two-byte letters reach 74, and the next would
    // make 76, so the line breaks at 74.
    if (count + len > kMaxPhysicalLineBytes) {
      out += "\r\n ";
      // The space that marks a continuation uses up one byte of the new line. "UID:" with 200
      // letters is 204 bytes and folds into 75, then 74 and 55 after the spaces.
      count = 1;
    }
    out.append(line, i, len);
    count += len;
    i += len;
  }
  return out;
}

bool passes(const std::string& text) { return check_calendar_text(text).ok(); }

TEST(CalendarProfile, ExportDates) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Years run from 1900 to 2200, months from 1 to 12 and days from 1 to 31 whatever the month, so
  // 2025-02-31 passes. The form is exactly ten characters with digits in fixed places, which is
  // why a sign or a final space fails.
  const Case cases[] = {
      {"2025-03-01", true},  {"2200-12-31", true},   {"1900-01-01", true},   {"2025-02-30", true},
      {"2025-02-31", true},  {"2201-01-01", false},  {"1899-12-31", false},  {"2025-13-01", false},
      {"2025-00-10", false}, {"2025-01-00", false},  {"2025-01-32", false},  {"2025-9-01", false},
      {"2025/03/01", false}, {"2025-03-0a", false},  {"2025-03-011", false}, {"", false},
      {"+025-03-01", false}, {"2025-03-01 ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_export_date(c.text), c.ok) << c.text;
}

TEST(CalendarProfile, DatesComeFirstWithTheirOwnText) {
  // Both ends belong to the range, so the same day twice is a valid export of one day.
  EXPECT_TRUE(check_export_dates("2025-03-01", "2025-03-01").ok());
  EXPECT_TRUE(check_export_dates("2025-03-01", "2025-05-29").ok());
  // Three separate reasons, namely reversed order, a month that does not exist and a year past the
  // limit, end in the same message.
  for (auto [start, end] : {std::pair{"2025-03-02", "2025-03-01"}, std::pair{"2025-13-01", "2025-13-02"},
                            std::pair{"2025-03-01", "2201-01-01"}}) {
    auto s = check_export_dates(start, end);
    ASSERT_FALSE(s.ok()) << start << " " << end;
    EXPECT_EQ(s.error(), "Invalid export dates");
  }
}

TEST(CalendarProfile, UtcStampIsShapeOnly) {
  EXPECT_TRUE(is_utc_stamp("20250301T030000Z"));
  EXPECT_TRUE(is_utc_stamp("20251399T259999Z")) << "month 13 and hour 25 pass: only the shape counts";
  // The fourth text has a lower-case letter L where the eighth digit belongs. The others fail on
  // the length, the case of T or Z, or the separators.
  for (const char* bad : {"20250301T030000", "20250301T030000z", "20250301t030000Z", "2025030lT030000Z",
                          "20250301T0300000Z", "20250301", "2025-03-01T03:00:00Z", "20250301 030000Z"}) {
    EXPECT_FALSE(is_utc_stamp(bad)) << bad;
  }
}

TEST(CalendarProfile, WellFormedUtf8) {
  struct Case {
    std::string bytes;
    bool ok;
    const char* what;
  };
  // An overlong form spells a small value with too many bytes: C0 AF would decode to 2F, a plain
  // slash. F4 90 80 80 would give 110000 hex, one past the last code point. U+FFFD itself passes,
  // so the check must look at the bytes and not for replacement characters after a lenient
  // decoding.
  const Case cases[] = {
      {"plain", true, "ASCII"},
      {"\xD8\xB5\xD9\x84\xD8\xA7\xD8\xA9", true, "Arabic"},
      {"\xE2\x80\x8F", true, "right-to-left mark"},
      {"\xF0\x9F\x95\x8C", true, "four bytes"},
      {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
      {"\xEF\xBF\xBD", true, "U+FFFD"},
      {"\xC0\xAF", false, "overlong two bytes"},
      {"\xC1\xBF", false, "overlong two bytes (C1)"},
      {"\xE0\x80\xAF", false, "overlong three bytes"},
      {"\xF0\x80\x80\xAF", false, "overlong four bytes"},
      {"\xED\xA0\x80", false, "high surrogate"},
      {"\xED\xBF\xBF", false, "low surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", false, "lead byte F5"},
      {"\xFF", false, "FF"},
      {"\x80", false, "lone continuation"},
      {"\xD8", false, "truncated at the end"},
      {"\xE2\x80", false, "truncated three-byte form"},
      {"\xD8\x41", false, "continuation missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(is_well_formed_utf8(c.bytes), c.ok) << c.what;
}

TEST(CalendarProfile, UnicodeWhiteSpaceSet) {
  // The run from 2000 to 200A is probed at its start, middle and end.
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029,
                     0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_unicode_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  }
  // Zero-width space and the byte-order mark look blank but are not White_Space; nor are the others.
  for (char32_t c : {0x00, 0x1C, 0x41, 0x200B, 0x200F, 0x2060, 0xFEFF, 0x0627}) {
    EXPECT_FALSE(is_unicode_white_space(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(CalendarProfile, AValidCalendarPasses) {
  EXPECT_TRUE(passes(calendar_of(kHead, {event_lines()})));
  EXPECT_TRUE(
      passes(calendar_of({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Salvek//Prayer Calendar//AR"}, {event_lines()})))
      << "the three optional calendar properties may be left out";
  // Required properties may come late, so their absence can be judged only when the calendar ends,
  // not when the first event begins.
  EXPECT_TRUE(passes(calendar_of({"BEGIN:VCALENDAR"}, {event_lines()},
                                 {"VERSION:2.0", "PRODID:-//Salvek//Prayer Calendar//AR", "END:VCALENDAR"})))
      << "calendar properties after the events";
  EXPECT_TRUE(passes(calendar_of(kHead, {event_lines("same"), event_lines("same")}))) << "the same UID in two events";
  Lines spaced = event_lines();
  spaced.insert(spaced.begin(), "");
  spaced.push_back("");
  // Using the padded event twice puts two empty lines in a row between the events, besides one
  // before the first and one after the last.
  EXPECT_TRUE(passes(calendar_of(kHead, {spaced, spaced}))) << "empty lines are skipped";
  Lines reordered = event_lines();
  // Swaps the UID with the intended status, leaving BEGIN and END in place.
  std::swap(reordered[1], reordered[9]);
  EXPECT_TRUE(passes(calendar_of(kHead, {reordered}))) << "order inside an event is free";
}

TEST(CalendarProfile, EventLineRules) {
  // Lets the cases tell a limit in bytes from one in characters: 160 of these letters take 320
  // bytes and still pass.
  const std::string arabic_letter = "\xD8\xB5";  // two bytes, one scalar value
  struct Case {
    std::string text;
    bool ok;
    const char* what;
  };
  // Lengths are measured on the unfolded value, without the name or the fold marks, so a UID of
  // 200 bytes passes although its line is longer. "\\," is two characters and 80 of them reach the
  // summary limit of 160 exactly. The UID case "!~:@" covers both ends of printable ASCII and
  // shows that the first colon alone separates name from value.
  const Case cases[] = {
      {with_event_line("CLASS", "CLASS:PRIVATE"), true, "CLASS PRIVATE"},
      {with_event_line("CLASS", "CLASS:PUBLIC"), true, "CLASS PUBLIC"},
      {with_event_line("CLASS", "CLASS:CONFIDENTIAL"), false, "another CLASS"},
      {with_event_line("CLASS", "CLASS:private"), false, "CLASS in lower case"},
      {with_event_line("TRANSP", ""), false, "no TRANSP"},
      {with_event_line("UID", ""), false, "no UID"},
      {with_event_line("DTSTAMP", ""), false, "no DTSTAMP"},
      {with_event_line("DTEND", ""), false, "no DTEND"},
      {with_event_line("SUMMARY", ""), false, "no SUMMARY"},
      {with_event_line("STATUS", ""), false, "no STATUS"},
      {with_event_line("X-MICROSOFT-CDO-BUSYSTATUS", ""), false, "no busy status"},
      {with_event_line("X-MICROSOFT-CDO-INTENDEDSTATUS", ""), false, "no intended status"},
      {with_event_line("TRANSP", "TRANSP:TRANSPARENT"), false, "transparent"},
      {with_event_line("STATUS", "STATUS:TENTATIVE"), false, "tentative"},
      {with_event_line("X-MICROSOFT-CDO-BUSYSTATUS", "X-MICROSOFT-CDO-BUSYSTATUS:FREE"), false, "free"},
      {with_event_line("X-MICROSOFT-CDO-INTENDEDSTATUS", "X-MICROSOFT-CDO-INTENDEDSTATUS:OOF"), false, "oof"},
      {with_event_line("DTSTART", "DTSTART;VALUE=DATE:20250301"), false, "a parameter"},
      {with_event_line("DTSTART", "DTSTART:20250301T030000"), false, "a local time"},
      {with_event_line("DTSTART", "dtstart:20250301T030000Z"), false, "a lower-case name"},
      {with_event_line("DTSTAMP", "DTSTAMP:20251399T259999Z"), true, "a stamp of any digits"},
      {with_event_line("DTEND", "DTEND:20250301T020000Z"), true, "an end before the start"},
      {with_event_line("LOCATION", "LOCATION:home"), false, "a property outside the profile"},
      {with_event_line("LOCATION", "NO COLON"), false, "a line without a colon"},
      {with_event_line("LOCATION", "SUMMARY:again"), false, "SUMMARY twice"},
      {with_event_line("LOCATION", "PRODID:-//Salvek//Prayer Calendar//AR"), false, "a calendar property inside"},
      {with_event_line("LOCATION", "BEGIN:VALARM"), false, "an alarm"},
      {with_event_line("LOCATION", "BEGIN:VEVENT"), false, "a nested event"},
      {with_event_line("LOCATION", "END:VCALENDAR"), false, "the calendar's end inside an event"},
      {with_event_line("UID", fold("UID:" + std::string(200, 'u'))), true, "UID of 200 bytes"},
      {with_event_line("UID", fold("UID:" + std::string(201, 'u'))), false, "UID of 201 bytes"},
      {with_event_line("UID", "UID:"), false, "empty UID"},
      {with_event_line("UID", "UID:a b"), false, "UID with a space"},
      {with_event_line("UID", "UID:a\tb"), false, "UID with a tab"},
      {with_event_line("UID", "UID:a\x7F"), false, "UID with DEL"},
      {with_event_line("UID", "UID:id-" + arabic_letter), false, "UID with a non-ASCII letter"},
      {with_event_line("UID", "UID:!~:@"), true, "UID of punctuation, a colon included"},
      {with_event_line("SUMMARY", fold("SUMMARY:" + repeat(arabic_letter, 160))), true, "160 Arabic letters"},
      {with_event_line("SUMMARY", fold("SUMMARY:" + repeat(arabic_letter, 161))), false, "161 Arabic letters"},
      {with_event_line("SUMMARY", fold("SUMMARY:" + repeat("\\,", 80))), true, "escapes count as written"},
      {with_event_line("SUMMARY", "SUMMARY:"), false, "empty SUMMARY"},
      {with_event_line("SUMMARY", "SUMMARY:   "), false, "SUMMARY of spaces"},
      {with_event_line("SUMMARY", "SUMMARY:\xC2\xA0\xC2\xA0"), false, "SUMMARY of no-break spaces"},
      {with_event_line("SUMMARY", "SUMMARY:\xE3\x80\x80\t\xE2\x80\xAF"), false, "SUMMARY of other white space"},
      {with_event_line("SUMMARY", "SUMMARY:\xE2\x80\x8B"), true, "a zero-width space is not white space"},
      {with_event_line("SUMMARY", "SUMMARY: a "), true, "white space around a word"},
      {with_event_line("SUMMARY", "SUMMARY:a:b;c"), true, "colons and semicolons in the value"},
  };
  for (const auto& c : cases) EXPECT_EQ(passes(c.text), c.ok) << c.what;
}

TEST(CalendarProfile, CalendarLineRules) {
  struct Case {
    std::string text;
    bool ok;
    const char* what;
  };
  // Fixed values must match to the last character, so one final space spoils the producer id. An
  // optional property may be missing, but once present it must not be empty or repeated. Lines
  // added through "METHOD" stand before the first event, which is why END:VEVENT there has no
  // event to close.
  const Case cases[] = {
      {with_head_line("X-WR-CALNAME", "X-WR-CALNAME:"), false, "empty calendar name"},
      {with_head_line("X-WR-CALNAME", ""), true, "no calendar name"},
      {with_head_line("X-WR-TIMEZONE", "X-WR-TIMEZONE:"), false, "empty zone"},
      {with_head_line("VERSION", ""), false, "no VERSION"},
      {with_head_line("PRODID", ""), false, "no PRODID"},
      {with_head_line("VERSION", "VERSION:2.1"), false, "another VERSION"},
      {with_head_line("PRODID", "PRODID:-//Other//Calendar//EN"), false, "another producer"},
      {with_head_line("PRODID", "PRODID:-//Salvek//Prayer Calendar//AR "), false, "the producer id and a space"},
      {with_head_line("CALSCALE", "CALSCALE:JULIAN"), false, "another scale"},
      {with_head_line("METHOD", "VERSION:2.0"), false, "VERSION twice"},
      {with_head_line("METHOD", "X-WR-CALNAME:again"), false, "calendar name twice"},
      {with_head_line("METHOD", "METHOD:PUBLISH"), false, "a property outside the profile"},
      {with_head_line("METHOD", "UID:x"), false, "an event property outside an event"},
      {with_head_line("METHOD", "BEGIN:VTIMEZONE"), false, "a time-zone component"},
      {with_head_line("METHOD", "BEGIN:VCALENDAR"), false, "a second calendar"},
      {with_head_line("METHOD", "END:VEVENT"), false, "an event end outside an event"},
  };
  for (const auto& c : cases) EXPECT_EQ(passes(c.text), c.ok) << c.what;
}

TEST(CalendarProfile, EventCount) {
  // Repeats one event n times. This works because equal UIDs are accepted, so the count is the
  // sole thing that varies.
  const auto with_events = [](int n) { return calendar_of(kHead, std::vector<Lines>(n, event_lines())); };
  EXPECT_FALSE(passes(with_events(0)));
  EXPECT_TRUE(passes(with_events(1)));
  // 450 is 90 days of five prayers.
  EXPECT_TRUE(passes(with_events(450)));
  EXPECT_FALSE(passes(with_events(451)));
}

TEST(CalendarProfile, FrameSizeAndLineBreaks) {
  const std::string good = calendar_of(kHead, {event_lines()});
  // Changes the first occurrence only. The text to replace must be present, as otherwise replace()
  // throws on the position that find() returns.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string text;
    const char* what;
  };
  // The NUL case gives its length of 11 (eight bytes of "SUMMARY:" and three more), because a
  // plain literal would end at the NUL. The 16-byte case is the 15-character first line and a lone
  // CR.
  const Case cases[] = {
      {"", "empty"},
      {"BEGIN:VCALENDAR\r", "16 bytes"},
      {"BEGIN:VCALENDAR\r\n", "17 bytes, no end"},
      {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "no event"},
      {replaced("BEGIN:VCALENDAR", "begin:vcalendar"), "lower-case first line"},
      {good.substr(0, good.size() - 2), "no CR LF after the last line"},
      {good + "X:1\r\n", "a line after the end"},
      {good + "\r\n", "an empty line after the end (the text must end with the end line)"},
      {good + "END:VCALENDAR\r\n", "the end twice"},
      {replaced("STATUS:CONFIRMED\r\n", "STATUS:CONFIRMED\n"), "a lone LF"},
      {replaced("STATUS:CONFIRMED\r\n", "STATUS:CONFIRMED\r"), "a lone CR"},
      {replaced("STATUS:CONFIRMED\r\n", "STATUS:CONFIRMED\r\r\n"), "CR CR LF"},
      {replaced("SUMMARY:", "SUMMARY:a\nb"), "LF inside a value"},
      {replaced("SUMMARY:", std::string("SUMMARY:a\0b", 11)), "NUL inside a value"},
      {replaced("SUMMARY:", "SUMMARY:\xC0\xAF"), "an overlong form"},
      {replaced("SUMMARY:", "SUMMARY:\xED\xA0\x80"), "a surrogate"},
      {replaced("SUMMARY:", "SUMMARY:\xF4\x90\x80\x80"), "above U+10FFFF"},
      {"\xEF\xBB\xBF" + good, "a byte-order mark"},
  };
  for (const auto& c : cases) {
    auto s = check_calendar_text(c.text);
    ASSERT_FALSE(s.ok()) << c.what;
    // The message is the same for every broken rule here, so a failure can be told apart only by
    // the case's own label.
    EXPECT_EQ(s.error(), "Invalid prayer calendar export") << c.what;
  }
}

TEST(CalendarProfile, SizeLimitsAtTheByte) {
  // Empty lines (skipped by the reader) bring the text to an exact size; the calendar name fixes the
  // parity.
  const auto of_size = [](std::size_t target) {
    Lines head = kHead;
    head[4] = "X-WR-CALNAME:x";
    std::string text = calendar_of(head, {event_lines()});
    // An empty line adds two bytes, so the gap must be even. With a text of 500 bytes and a target
    // of 1001 the gap is 501; one more "x" makes the text 501 and the gap 500, which 250 empty
    // lines fill.
    if ((target - text.size()) % 2 != 0) {
      head[4] += "x";
      text = calendar_of(head, {event_lines()});
    }
    Lines tail(std::max<std::size_t>(0, (target - text.size()) / 2), "");
    tail.push_back("END:VCALENDAR");
    return calendar_of(head, {event_lines()}, tail);
  };
  const std::string at_limit = of_size(kMaxCalendarBytes);
  const std::string over = of_size(kMaxCalendarBytes + 1);
  // Confirms the helper's arithmetic first, so that the two verdicts below really concern the
  // limit and the byte after it.
  ASSERT_EQ(at_limit.size(), kMaxCalendarBytes);
  ASSERT_EQ(over.size(), kMaxCalendarBytes + 1);
  EXPECT_TRUE(passes(at_limit));
  EXPECT_FALSE(passes(over));
}

TEST(CalendarProfile, FoldingAndPhysicalLines) {
  // The name is 13 bytes and the word with its space another 13, forty times over, which makes a
  // content line of 533 bytes.
  const std::string long_name = "X-WR-CALNAME:" + repeat("\xD9\x85\xD9\x88\xD8\xA7\xD8\xB9\xD9\x8A\xD8\xAF ", 40);
  Lines head = kHead;
  head[4] = fold(long_name);
  EXPECT_TRUE(passes(calendar_of(head, {event_lines()}))) << "a long content line, folded";

  head[4] = long_name;
  // The same content passed when folded, so the limit applies to physical lines and not to the
  // unfolded one.
  EXPECT_FALSE(passes(calendar_of(head, {event_lines()}))) << "the same line unfolded";

  // 75 bytes pass, 76 fail, also on a continuation line.
  head[4] = "X-WR-CALNAME:" + std::string(62, 'a');
  ASSERT_EQ(head[4].size(), 75u);
  EXPECT_TRUE(passes(calendar_of(head, {event_lines()})));
  head[4] += "a";
  EXPECT_FALSE(passes(calendar_of(head, {event_lines()})));
  // The marking space counts towards the limit: with 75 letters the continuation has 76 bytes, and
  // with 74 further down it has exactly 75.
  head[4] = "X-WR-CALNAME:a\r\n " + std::string(75, 'b');
  EXPECT_FALSE(passes(calendar_of(head, {event_lines()}))) << "a continuation of 76 bytes";
  head[4] = "X-WR-CALNAME:a\r\n " + std::string(74, 'b');
  EXPECT_TRUE(passes(calendar_of(head, {event_lines()})));

  // iCalendar itself lets a tab continue a line; this profile accepts the space alone.
  head[4] = "X-WR-CALNAME:a\r\n\tb";
  EXPECT_FALSE(passes(calendar_of(head, {event_lines()}))) << "a tab does not continue a line";

  // A fold may fall anywhere in the line, inside the name too.
  head[4] = "X-WR-CAL\r\n NAME:a";
  EXPECT_TRUE(passes(calendar_of(head, {event_lines()})));
  Lines e = event_lines();
  e[0] = "BEGIN:VEV\r\n ENT";
  EXPECT_TRUE(passes(calendar_of(kHead, {e}))) << "a framing line is recognised after unfolding";
}

// The page's writer made this file: 90 days of five prayers, private, with the wind-down, every UID
// folded (web/settings/calendar/roundtrip.test.ts keeps it equal to the writer's output).
TEST(CalendarProfile, TheWritersNinetyDaysPass) {
  std::ifstream in(std::filesystem::path(SALVEK_SOURCE_DIR) / "tests/native/fixtures/calendar/ninety-days.ics",
                   std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::size_t events = 0;
  // Moving on by one character is enough, as the marker cannot overlap itself. The CR LF in the
  // search text makes it match whole lines' ends only.
  for (auto at = text.find("BEGIN:VEVENT\r\n"); at != std::string::npos; at = text.find("BEGIN:VEVENT\r\n", at + 1)) {
    ++events;
  }
  // The file sits exactly at the event limit, so lowering the limit would refuse the longest
  // export the writer makes here.
  EXPECT_EQ(events, kMaxEvents);
  auto checked = check_calendar_text(text);
  // The error text is read only if the expectation fails, because the message is built in that
  // case alone.
  EXPECT_TRUE(checked.ok()) << checked.error();
  // From 1 March to 29 May, both included, is 31 + 30 + 29 = 90 days, the span of the file above.
  EXPECT_TRUE(check_export_dates("2025-03-01", "2025-05-29").ok());
}

}  // namespace
}  // namespace salvek::calendar
