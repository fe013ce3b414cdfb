/*
 * Checks folders and the peer of a socket by asking the kernel, stopping at the first test that
 * fails. The folder checks return a Status whose text folder_error builds from the path and the
 * reason. Two of them go as far as writing a probe file, named after the process id, and remove it
 * again; check_folder_writable creates a folder that is absent, while check_folder_keeps_writes
 * reports it as an error.
 */
#include "shell/linux/user_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace salvek::shell {
namespace {

Error folder_error(const std::filesystem::path& folder, const std::string& reason) {
  return make_error(folder.string() + ": " + reason);
}

}  // namespace

Status ensure_private_folder(const std::filesystem::path& folder) {
  // An existing entry is no error here, as the tests below judge whatever stands at the path.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return folder_error(folder, std::strerror(errno));
  struct stat st {};
  // stat would follow a link and describe its target, so the S_ISLNK test needs lstat.
  if (::lstat(folder.c_str(), &st) != 0) return folder_error(folder, std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return folder_error(folder, "is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return folder_error(folder, "is not a folder");
  if (st.st_uid != ::geteuid()) return folder_error(folder, "belongs to user " + std::to_string(st.st_uid));
  // Any group or other bit fails: 0750 & 077 leaves 050, while 0700 leaves 0.
  if ((st.st_mode & 077) != 0) return folder_error(folder, "is open to other users");
  return {};
}

std::optional<uid_t> peer_user_id(int socket_fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (socket_fd < 0 || ::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
  if (length != sizeof cred) return std::nullopt;
  return cred.uid;
}

Status check_folder_writable(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return folder_error(folder, ec.message());
  const std::filesystem::path probe = folder / (".write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return folder_error(folder, std::strerror(errno));
  const bool written = ::write(fd, "1", 1) == 1;
  // Saved at once, because close and unlink may overwrite errno before the message is built.
  const int write_errno = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  if (!written) return folder_error(folder, std::strerror(write_errno));
  return {};
}

Status check_folder_keeps_writes(const std::filesystem::path& folder, std::uint64_t room_bytes) {
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return folder_error(folder, std::strerror(errno));
  if ((fs.f_flag & ST_RDONLY) != 0) return folder_error(folder, "the file system is mounted read-only");
  // f_bavail counts what unprivileged users may take, in units of f_frsize: 3 blocks of 4096 give
  // 12288 bytes. The product is made in 64 bits.
  const std::uint64_t free_bytes = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  if (free_bytes < room_bytes) return folder_error(folder, "only " + std::to_string(free_bytes) + " bytes free");
  // Full inode tables, quotas and a file system that fails its writes show only in a write.
  const std::filesystem::path probe = folder / (".write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return folder_error(folder, std::strerror(errno));
  static const char block[4096] = {};
  const bool written = ::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block);
  const int write_errno = errno;
  // Some file systems report a failed write only on close, so its result counts too.
  const bool closed = ::close(fd) == 0;
  ::unlink(probe.c_str());
  if (!written) return folder_error(folder, write_errno != 0 ? std::strerror(write_errno) : "a short write");
  if (!closed) return folder_error(folder, "the probe file could not be closed");
  return {};
}

}  // namespace salvek::shell
