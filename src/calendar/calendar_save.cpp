/*
 * Turns a received calendar text into a new file in the download folder, then opens that folder.
 * Control runs one way, from dates to text, disk, folder opener and JSON reply, and a failed check
 * or save ends it with an error text. Nothing is kept between calls: the job, the file operations
 * and the opener come from the caller.
 */
#include "calendar/calendar_save.h"

#include "calendar/calendar_profile.h"
#include "commands/file_names.h"

namespace salvek::calendar {

namespace fs = std::filesystem;
using shell::Json;
using shell::make_error;
using shell::Result;

std::string calendar_file_name(std::string_view start_date, std::string_view end_date, int attempt) {
  std::string stem = "salvek-calendar-";
  stem += start_date;
  stem += "-to-";
  stem += end_date;
  return shell::numbered_file_name(stem, ".ics", attempt);
}

Result<fs::path> validate_and_save_calendar(const fs::path& downloads, std::string_view start_date,
                                            std::string_view end_date, std::string_view content, const FileOps& ops) {
  if (auto dates = check_export_dates(start_date, end_date); !dates) return make_error(dates.error());
  if (auto text = check_calendar_text(content); !text) return make_error(text.error());

  const auto saved = shell::save_new_file(
      downloads, commands::kStagedFilePrefix,
      [&](int attempt) { return calendar_file_name(start_date, end_date, attempt); }, content, ops);
  switch (saved.outcome) {
    case shell::NewFileOutcome::Saved:
      return saved.path;
    case shell::NewFileOutcome::FolderUnavailable:
      return make_error(shell::with_file_error_cause(kDownloadsUnavailableText, saved.error));
    case shell::NewFileOutcome::NoFreeName:
      return make_error(kTooManyFilesText);
    case shell::NewFileOutcome::CouldNotSave:
      // Leaves the switch for the final return, so every path through the function yields a
      // result.
      break;
  }
  return make_error(shell::with_file_error_cause(kCouldNotSaveText, saved.error));
}

bool open_containing_folder(const fs::path& file, const FolderOpener& opener) {
  const fs::path folder = file.parent_path();
  // A bare name such as "a.ics" has an empty parent path, and calling an empty std::function would
  // throw.
  if (folder.empty() || !opener) return false;
  return opener(folder.string());
}

Result<Json> run_calendar_export_job(const CalendarExportJob& job, const FolderOpener& opener, const FileOps& ops) {
  auto saved = validate_and_save_calendar(job.downloads, job.start_date, job.end_date, job.content, ops);
  if (!saved) return make_error(saved.error());
  // The file already exists here, so a failed opening only sets folderOpened to false; the reply
  // is still a success.
  const bool opened = open_containing_folder(saved.value(), opener);
  // Keys in this order: folderOpened, path (the object keeps keys sorted, which is that order).
  Json reply = Json::object();
  reply["folderOpened"] = opened;
  reply["path"] = path_text(saved.value());
  return reply;
}

// Linux paths are raw bytes, while nlohmann's dump() throws by default on a string that is not
// UTF-8.
std::string path_text(const fs::path& path) { return to_valid_utf8(path.native()); }

}  // namespace salvek::calendar
