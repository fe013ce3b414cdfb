#include "calendar/calendar_save.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "calendar/calendar_profile.h"

namespace salvek::calendar {

namespace fs = std::filesystem;
using shell::Json;
using shell::make_error;
using shell::Result;

namespace {

int create_new_file(int folder_fd, const std::string& name) {
  // O_EXCL with O_CREAT fails on any existing name, a dangling link included; O_NOFOLLOW says the same
  // for the last component once more.
  const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd >= 0 ? fd : -errno;
}

bool write_all_bytes(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sync_file(int fd) { return ::fsync(fd) == 0; }

// Closes the folder on every way out.
class FolderHandle {
 public:
  explicit FolderHandle(const fs::path& folder) : fd_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileOps system_file_ops() { return {create_new_file, write_all_bytes, sync_file}; }

std::string calendar_file_name(std::string_view start_date, std::string_view end_date, int attempt) {
  std::string name = "salvek-calendar-";
  name += start_date;
  name += "-to-";
  name += end_date;
  if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
  name += ".ics";
  return name;
}

Result<fs::path> validate_and_save_calendar(const fs::path& downloads, std::string_view start_date,
                                            std::string_view end_date, std::string_view content, const FileOps& ops) {
  if (auto dates = check_export_dates(start_date, end_date); !dates) return make_error(dates.error());
  if (auto text = check_calendar_text(content); !text) return make_error(text.error());

  // The folder is opened once; every name below is created relative to it, so the folder cannot be
  // swapped for another between the tries.
  FolderHandle folder(downloads);
  if (folder.fd() < 0) return make_error(kDownloadsUnavailableText);

  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name = calendar_file_name(start_date, end_date, attempt);
    const int fd = ops.create(folder.fd(), name);
    if (fd == -EEXIST) continue;
    if (fd < 0) return make_error(kCouldNotSaveText);
    const bool written = ops.write_all(fd, content) && ops.sync(fd);
    // A close can report a late write error (network file systems): it counts as a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      (void)::unlinkat(folder.fd(), name.c_str(), 0);
      return make_error(kCouldNotSaveText);
    }
    return downloads / name;
  }
  return make_error(kTooManyFilesText);
}

bool open_containing_folder(const fs::path& file, const FolderOpener& opener) {
  const fs::path folder = file.parent_path();
  if (folder.empty() || !opener) return false;
  return opener(folder.string());
}

Result<Json> run_calendar_export_job(const CalendarExportJob& job, const FolderOpener& opener, const FileOps& ops) {
  auto saved = validate_and_save_calendar(job.downloads, job.start_date, job.end_date, job.content, ops);
  if (!saved) return make_error(saved.error());
  const bool opened = open_containing_folder(saved.value(), opener);
  // Keys in this order: folderOpened, path (the object keeps keys sorted, which is that order).
  Json reply = Json::object();
  reply["folderOpened"] = opened;
  reply["path"] = path_text(saved.value());
  return reply;
}

std::string path_text(const fs::path& path) { return to_valid_utf8(path.native()); }

}  // namespace salvek::calendar
