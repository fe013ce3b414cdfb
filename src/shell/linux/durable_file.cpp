/*
 * Builds a complete file under a temporary name and then moves it over the target.
 * replace_file_durably opens the folder once and works relative to that descriptor, so all steps
 * reach the same folder even if its path changes meanwhile. stage_file takes its create and sync
 * steps from a FileOps table and hands back the temporary name, which the caller must then rename
 * or remove. The order carries the guarantee: file contents are flushed before the rename, the
 * folder after it.
 */
#include "shell/linux/durable_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "shell/linux/descriptor.h"

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

constexpr int kStagingTries = 100;

int create_new_file(int folder_fd, const std::string& name) {
  // O_EXCL with O_CREAT fails on any existing name, a dangling link included; O_NOFOLLOW says the same
  // for the last component once more. Owner-only until the file is whole.
  const int fd = ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return fd >= 0 ? fd : -errno;
}

bool sync_file(int fd) { return ::fsync(fd) == 0; }

int rename_to_new_name(int from_fd, const std::string& from, int to_fd, const std::string& to) {
  if (::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean that the flag is unsupported. Others, such as EEXIST for a taken
  // name, go to the caller.
  if (errno != EINVAL && errno != ENOSYS) return -errno;
  // A file system without a rename that refuses to replace: a new link never replaces either.
  if (::linkat(from_fd, from.c_str(), to_fd, to.c_str(), 0) != 0) return -errno;
  (void)::unlinkat(from_fd, from.c_str(), 0);
  return 0;
}

std::string step_failed(const char* step, int error) { return std::string(step) + ": " + std::strerror(error); }

}  // namespace

FileOps plain_file_ops() { return {create_new_file, write_fully, sync_file, rename_to_new_name}; }

Result<std::string> stage_file(int folder_fd, const std::function<std::string()>& temporary_name,
                               const std::function<bool(int)>& fill, mode_t mode, const FileOps& ops,
                               int* failed_errno) {
  int ignored = 0;
  int& out = failed_errno != nullptr ? *failed_errno : ignored;
  for (int tries = 0; tries < kStagingTries; ++tries) {
    const std::string name = temporary_name();
    const int fd = ops.create(folder_fd, name);
    // Only a taken name is worth another try; other errors end the staging at once.
    if (fd == -EEXIST) continue;
    if (fd < 0) {
      out = -fd;
      return make_error(step_failed("create", -fd));
    }
    const char* failed = nullptr;
    // Cleared so that a fill which fails without setting errno is not blamed on an older error.
    // The caller then gets 0, and the message falls back to EIO.
    errno = 0;
    if (!fill(fd)) {
      failed = "write";
    } else if (!ops.sync(fd)) {
      failed = "flush";
    } else if (::fchmod(fd, mode) != 0) {
      // fchmod sets the mode exactly, while a mode passed at creation is reduced by the umask.
      failed = "chmod";
    }
    int error = failed != nullptr ? errno : 0;
    // The close runs after a failed step too, but its own error counts only when nothing failed
    // earlier.
    if (::close(fd) != 0 && failed == nullptr) {
      failed = "close";
      error = errno;
    }
    if (failed != nullptr) {
      (void)::unlinkat(folder_fd, name.c_str(), 0);
      out = error;
      return make_error(step_failed(failed, error != 0 ? error : EIO));
    }
    out = 0;
    return name;
  }
  out = EEXIST;
  return make_error("create: no free temporary name");
}

bool sync_folder(int folder_fd) {
  // Opening "." anew gives a descriptor that fsync accepts even when folder_fd was opened with
  // O_PATH.
  Descriptor entries(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return entries.fd() >= 0 && ::fsync(entries.fd()) == 0;
}

std::string temporary_name_for(std::string_view name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out = "." + std::string(name) + ".";
  // The array's size includes the closing zero, so one is taken off: 62 characters, indexes 0 to
  // 61.
  for (int i = 0; i < 10; ++i) out.push_back(kChars[random() % (sizeof kChars - 1)]);
  return out + ".tmp";
}

Status replace_file_durably(const fs::path& folder, const std::string& name, std::string_view bytes, mode_t mode) {
  const std::string path = (folder / name).string();
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd() < 0) return make_error("cannot write " + path + ": " + step_failed("open the folder", errno));
  const FileOps ops = plain_file_ops();
  auto staged = stage_file(
      dir.fd(), [&] { return temporary_name_for(name); }, [&](int fd) { return ops.write_all(fd, bytes); }, mode, ops);
  if (!staged) return make_error("cannot write " + path + ": " + staged.error());
  if (::renameat(dir.fd(), staged.value().c_str(), dir.fd(), name.c_str()) != 0) {
    const int error = errno;
    (void)::unlinkat(dir.fd(), staged.value().c_str(), 0);
    return make_error("cannot write " + path + ": " + step_failed("rename", error));
  }
  // On a failure here the new contents already stand under the final name; the error says only
  // that the rename may not survive a power loss.
  if (!sync_folder(dir.fd())) return make_error("cannot write " + path + ": " + step_failed("flush the folder", errno));
  return {};
}

}  // namespace salvek::shell
