// Saving the calendar into the download folder: names, exclusive creation, failures that leave no file.
#include "calendar/calendar_save.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "calendar/calendar_profile.h"

namespace salvek::calendar {
namespace {

namespace fs = std::filesystem;

// A complete one-event calendar that the save accepts. Lines end in CRLF and the summary is Arabic
// in UTF-8, written as byte escapes, so comparing the saved file with this string also catches any
// newline or encoding change on the way to disk.
const std::string kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Salvek//Prayer Calendar//AR\r\nBEGIN:VEVENT\r\n"
    "UID:id-2025-03-01-fajr@salvek.invalid\r\nDTSTAMP:20250301T080000Z\r\nDTSTART:20250301T030000Z\r\n"
    "DTEND:20250301T040000Z\r\nSUMMARY:\xD8\xB5\xD9\x84\xD8\xA7\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x81\xD8\xAC\xD8\xB1\r\n"
    "TRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
    "X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The name of the first try for the two dates that the fixture's save() passes; change those dates
// and this text together.
const std::string kPlain = "salvek-calendar-2025-03-01-to-2025-03-07.ics";

// Binary mode keeps CRLF as it is. A file that cannot be opened gives an empty string, so a wrong
// path shows up as a content mismatch and not as an error of its own.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lists one level only, with links and folders counted as entries. The set gives a fixed order,
// which directory_iterator does not promise.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

class CalendarSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    dir_ = fs::temp_directory_path() / ("salvek-calendar-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left; a stray calendar file
    // would shift the expected numbers.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Dates and text are fixed, so two calls in one test compete for the same name. Tests of
  // failures pass their own operations; the others use the system's.
  shell::Result<fs::path> save(const FileOps& ops = system_file_ops()) {
    return validate_and_save_calendar(dir_, "2025-03-01", "2025-03-07", kCalendar, ops);
  }

  fs::path dir_;
};

TEST_F(CalendarSave, FileNames) {
  // The first try has no number and the suffix starts at (2), so there is no file ending in (1).
  EXPECT_EQ(calendar_file_name("2025-03-01", "2025-03-07", 1), kPlain);
  EXPECT_EQ(calendar_file_name("2025-03-01", "2025-03-07", 2), "salvek-calendar-2025-03-01-to-2025-03-07 (2).ics");
  EXPECT_EQ(calendar_file_name("2025-03-01", "2025-03-07", 1000),
            "salvek-calendar-2025-03-01-to-2025-03-07 (1000).ics");
}

TEST_F(CalendarSave, WritesTheBytesAsSentAndMovesOnToTheNextFreeName) {
  auto first = save();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value(), dir_ / kPlain);
  EXPECT_EQ(read(first.value()), kCalendar);

  auto second = save();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value(), dir_ / "salvek-calendar-2025-03-01-to-2025-03-07 (2).ics");
  EXPECT_EQ(read(second.value()), kCalendar);
  EXPECT_EQ(read(first.value()), kCalendar) << "the first file is left alone";

  // The plain name is used again once it is free, although (2) exists.
  fs::remove(first.value());
  auto third = save();
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(third.value(), dir_ / kPlain);
}

TEST_F(CalendarSave, NeverWritesThroughAnExistingLinkOrFile) {
  const fs::path target = dir_ / "target.txt";
  std::ofstream(target) << "keep me";
  // Three kinds of occupant take names 1 to 3: a link to a file, a link to nothing and a folder.
  // Each must count as taken, which makes 4 the first free number.
  fs::create_symlink(target, dir_ / kPlain);
  fs::create_symlink(dir_ / "missing.txt", dir_ / calendar_file_name("2025-03-01", "2025-03-07", 2));
  fs::create_directory(dir_ / calendar_file_name("2025-03-01", "2025-03-07", 3));

  auto saved = save();
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value(), dir_ / calendar_file_name("2025-03-01", "2025-03-07", 4));
  EXPECT_EQ(read(target), "keep me");
  EXPECT_FALSE(fs::exists(dir_ / "missing.txt")) << "a dangling link is not followed to create its target";
}

TEST_F(CalendarSave, AllThousandNamesTaken) {
  // Each temporary stream creates an empty file and closes it at once. The loop includes
  // kMaxNameTries itself, so no name within the tries stays free.
  for (int n = 1; n <= kMaxNameTries; ++n) std::ofstream(dir_ / calendar_file_name("2025-03-01", "2025-03-07", n));
  auto saved = save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "Too many calendar files with this name");
  // The count is unchanged, so the refused save left no file under some other name either.
  EXPECT_EQ(names_in(dir_).size(), static_cast<std::size_t>(kMaxNameTries));
}

TEST_F(CalendarSave, RefusalsTouchNothing) {
  struct Case {
    fs::path folder;
    std::string start, end, content, error;
  };
  const std::string file = (dir_ / "a-file").string();
  std::ofstream(file) << "x";
  // Rows with two faults pin the order of the checks: "2025-03-0" together with a missing folder
  // must report the dates. The substr(1) row loses only the first letter of BEGIN.
  const Case cases[] = {
      {dir_, "2025-03-02", "2025-03-01", kCalendar, "Invalid export dates"},
      {dir_, "2025-03-01", "2025-03-07", kCalendar.substr(1), "Invalid prayer calendar export"},
      // The dates are checked before the folder, the folder after the text.
      {dir_ / "missing", "2025-03-01", "2025-03-0", kCalendar, "Invalid export dates"},
      {dir_ / "missing", "2025-03-01", "2025-03-07", "x", "Invalid prayer calendar export"},
      {dir_ / "missing", "2025-03-01", "2025-03-07", kCalendar, "Downloads folder is unavailable: missing"},
      {file, "2025-03-01", "2025-03-07", kCalendar, "Downloads folder is unavailable: not a folder"},
  };
  for (const auto& c : cases) {
    auto saved = validate_and_save_calendar(c.folder, c.start, c.end, c.content);
    ASSERT_FALSE(saved.ok()) << c.error;
    EXPECT_EQ(saved.error(), c.error);
  }
  EXPECT_EQ(names_in(dir_), std::set<std::string>{"a-file"});
}

TEST_F(CalendarSave, AFolderReachedThroughALinkIsUsed) {
  fs::create_directory(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "Downloads");
  auto saved = validate_and_save_calendar(dir_ / "Downloads", "2025-03-01", "2025-03-07", kCalendar);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The reply keeps the path as it was given, through the link, while the bytes land in the real
  // folder.
  EXPECT_EQ(saved.value(), dir_ / "Downloads" / kPlain);
  EXPECT_EQ(read(dir_ / "real" / kPlain), kCalendar);
}

// A read-only or full disk, a failing flush: an error that names the cause the system gave, and no file
// (half written or empty) is left.
TEST_F(CalendarSave, FailuresLeaveNoFileAndNameTheirCause) {
  struct Case {
    const char* what;
    FileOps ops;
    const char* error;
  };
  // Each variant below copies the real operations and replaces one of them, so everything before
  // the failing step truly happens on disk.
  const FileOps real = system_file_ops();
  int creates = 0;
  FileOps read_only = real;
  // Creating and renaming report failure as a negative errno value, whereas write_all and sync
  // return false and leave the cause in errno.
  read_only.create = [&](int, const std::string&) {
    ++creates;
    return -EROFS;
  };
  FileOps full = real;
  // Half of the bytes are really written first, so there is a partial file that the save has to
  // remove.
  full.write_all = [&](int fd, std::string_view data) {
    (void)real.write_all(fd, data.substr(0, data.size() / 2));
    errno = ENOSPC;
    return false;
  };
  FileOps flush_full = real;
  flush_full.sync = [](int) {
    errno = EDQUOT;
    return false;
  };
  FileOps no_flush = real;
  // Leaves errno alone. The expected message then has no cause, so a value left over from the case
  // before must not slip into it.
  no_flush.sync = [](int) { return false; };
  FileOps rename_refused = real;
  rename_refused.rename_new = [](int, const std::string&, int, const std::string&) { return -EACCES; };
  const Case cases[] = {
      {"read-only", read_only, "Could not save calendar: read-only"},
      {"full", full, "Could not save calendar: full"},
      {"over the quota at the flush", flush_full, "Could not save calendar: full"},
      {"flush fails without a cause", no_flush, "Could not save calendar"},
      {"the name refused", rename_refused, "Could not save calendar: read-only"},
  };
  for (const auto& c : cases) {
    auto saved = save(c.ops);
    ASSERT_FALSE(saved.ok()) << c.what;
    EXPECT_EQ(saved.error(), c.error) << c.what;
    // Besides checking the clean-up, an empty folder means the next case starts with the plain
    // name free again.
    EXPECT_TRUE(names_in(dir_).empty()) << c.what;
  }
  EXPECT_EQ(creates, 1) << "a failure other than an existing name ends the tries";
}

TEST_F(CalendarSave, ExportJobRepliesAndOpensTheFolder) {
  std::vector<std::string> opened;
  const FolderOpener opener = [&](const std::string& folder) {
    opened.push_back(folder);
    return true;
  };
  auto reply = run_calendar_export_job({dir_, "2025-03-01", "2025-03-07", kCalendar}, opener);
  ASSERT_TRUE(reply.ok()) << reply.error();
  // Compares serialised text, so the key order counts. The path is pasted in unescaped, which
  // holds as long as the temporary folder's name needs no JSON escapes.
  EXPECT_EQ(reply.value().dump(), R"({"folderOpened":true,"path":")" + (dir_ / kPlain).string() + R"("})");
  EXPECT_EQ(opened, std::vector<std::string>{dir_.string()});

  auto unopened =
      run_calendar_export_job({dir_, "2025-03-01", "2025-03-07", kCalendar}, [](const std::string&) { return false; });
  ASSERT_TRUE(unopened.ok());
  EXPECT_EQ(unopened.value()["folderOpened"], false) << "a failed opener is no error";
  EXPECT_TRUE(fs::exists(dir_ / calendar_file_name("2025-03-01", "2025-03-07", 2)));

  auto refused = run_calendar_export_job({dir_, "2025-03-01", "2025-03-07", "nope"}, opener);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Invalid prayer calendar export");
  EXPECT_EQ(opened.size(), 1u) << "nothing is opened after a refusal";
}

TEST_F(CalendarSave, PathTextReplacesBytesThatAreNotUtf8) {
  // The letter c is written as \x63 because a plain c after \xE9 would be read as one more hex
  // digit of that escape.
  const fs::path odd = dir_ / "T\xE9l\xE9\x63harg\xE9ments";
  fs::create_directory(odd);
  auto reply = run_calendar_export_job({odd, "2025-03-01", "2025-03-07", kCalendar}, nullptr);
  ASSERT_TRUE(reply.ok()) << reply.error();
  const std::string path = reply.value()["path"];
  // Each of the two stray E9 bytes becomes EF BF BD, the UTF-8 form of U+FFFD; the rest of the
  // name is unchanged.
  EXPECT_EQ(path, dir_.string() + "/T\xEF\xBF\xBDl\xEF\xBF\xBD\x63harg\xEF\xBF\xBDments/" + kPlain);
  EXPECT_NO_THROW((void)reply.value().dump()) << "the reply serialises";
  EXPECT_FALSE(reply.value()["folderOpened"]);
}

}  // namespace
}  // namespace salvek::calendar
