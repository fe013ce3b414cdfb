// Writing a whole file so that a reader, a crash or a lost power finds it as it was before or as it is
// after, never in part: the bytes are written under a temporary name in the target's own folder, flushed
// to the disk, given the file's name by a rename, and the folder's entry is flushed in turn. Every
// whole-file write of the host goes through here.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace salvek::shell {

// The file-system steps of one write that can fail on a sound folder (a read-only or full disk). The
// defaults are the system's; tests replace single steps.
struct FileOps {
  // Creates `name` in the opened folder as a new file for writing, never through an existing name or
  // link; the descriptor, or -errno.
  std::function<int(int folder_fd, const std::string& name)> create;
  // Writes every byte; false on any failure.
  std::function<bool(int fd, std::string_view data)> write_all;
  // Flushes the file to the disk; false on failure.
  std::function<bool(int fd)> sync;
  // Renames `from` in one opened folder to `to` in another, never over an existing name; 0 or -errno
  // (-EXDEV when the two are on different file systems).
  std::function<int(int from_fd, const std::string& from, int to_fd, const std::string& to)> rename_new;
};
// The system's steps, each as it stands.
FileOps plain_file_ops();

// Writes a file under a temporary name in the opened folder: created new (never through an existing
// name or link, owner-only while it fills), filled by `fill`, flushed to the disk, given `mode` and
// closed; a close that reports a late write error (network file systems) counts as a failed write.
// `temporary_name` is asked for another name while the one it gave is taken. The staged name, or an
// error naming the step that failed, with nothing left behind.
// `failed_errno`, when given, gets the failed step's errno (0 when the step gave none).
Result<std::string> stage_file(int folder_fd, const std::function<std::string()>& temporary_name,
                               const std::function<bool(int fd)>& fill, mode_t mode,
                               const FileOps& ops = plain_file_ops(), int* failed_errno = nullptr);

// Flushes the opened folder's entries to the disk, which keeps a rename made in it; false on failure.
bool sync_folder(int folder_fd);

// A hidden temporary name beside `name`: ".<name>.<ten random letters and digits>.tmp".
std::string temporary_name_for(std::string_view name);

// Puts `bytes` in the file `name` of `folder` with the permissions `mode`, replacing what was there (a
// link of that name is replaced, never written through); the error names the file and the step that
// failed.
Status replace_file_durably(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                            mode_t mode = 0600);

}  // namespace salvek::shell
