// Saving a validated prayer calendar into the download folder.
//
// The text is written byte for byte as received, under a new name: "salvek-calendar-<start>-to-<end>.ics",
// then the same with " (2)" up to " (1000)" before ".ics", saved by `shell::save_new_file` (never over
// an existing file or link; a second save at the same moment takes the next free name).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shell/linux/new_file.h"
#include "shell/result.h"
#include "shell/shell.h"

namespace salvek::calendar {

inline constexpr const char* kDownloadsUnavailableText = "Downloads folder is unavailable";
inline constexpr const char* kCouldNotSaveText = "Could not save calendar";
inline constexpr const char* kTooManyFilesText = "Too many calendar files with this name";
inline constexpr const char* kCouldNotFinishText = "Could not finish calendar export";
using shell::FileOps;
using shell::kMaxNameTries;
using shell::system_file_ops;

// The file name of try `attempt` (1 to 1000); the dates must already be valid export dates.
std::string calendar_file_name(std::string_view start_date, std::string_view end_date, int attempt);

// Checks the dates and the text, then saves it; the full path of the new file, or the error text (a failed
// folder or save names its cause after a colon: "Could not save calendar: full", see
// `shell::file_error_cause`). Nothing on disk is touched before every check has passed.
shell::Result<std::filesystem::path> validate_and_save_calendar(const std::filesystem::path& downloads,
                                                                std::string_view start_date, std::string_view end_date,
                                                                std::string_view content,
                                                                const FileOps& ops = system_file_ops());

// Starts the file manager on a folder (one argument); true when it was started.
using FolderOpener = std::function<bool(const std::string& folder)>;

// Opens the folder that holds the file (the file is not selected); true when the opener started.
bool open_containing_folder(const std::filesystem::path& file, const FolderOpener& opener);

// The work of one save, owning its values.
struct CalendarExportJob {
  std::filesystem::path downloads;
  std::string start_date;
  std::string end_date;
  std::string content;
};

// Validates and saves, then opens the folder: {"folderOpened", "path"} or the error text.
shell::Result<shell::Json> run_calendar_export_job(const CalendarExportJob& job, const FolderOpener& opener,
                                                   const FileOps& ops = system_file_ops());

// A path as reply text: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace salvek::calendar
