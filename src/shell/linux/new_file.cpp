#include "shell/linux/new_file.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace salvek::shell {

namespace fs = std::filesystem;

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

std::string numbered_file_name(std::string_view stem, std::string_view extension, int attempt) {
  std::string name(stem);
  if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
  name += extension;
  return name;
}

NewFile save_new_file(const fs::path& folder, const std::function<std::string(int)>& name_of_try,
                      std::string_view content, const FileOps& ops) {
  FolderHandle dir(folder);
  if (dir.fd() < 0) return {NewFileOutcome::FolderUnavailable, {}};

  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name = name_of_try(attempt);
    const int fd = ops.create(dir.fd(), name);
    if (fd == -EEXIST) continue;
    if (fd < 0) return {NewFileOutcome::CouldNotSave, {}};
    const bool written = ops.write_all(fd, content) && ops.sync(fd);
    // A close can report a late write error (network file systems): it counts as a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      (void)::unlinkat(dir.fd(), name.c_str(), 0);
      return {NewFileOutcome::CouldNotSave, {}};
    }
    return {NewFileOutcome::Saved, folder / name};
  }
  return {NewFileOutcome::NoFreeName, {}};
}

std::string plain_file_name(std::string_view suggested) {
  if (suggested.empty() || suggested.size() > 255 || suggested.front() == '.') return {};
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7f) return {};
  }
  return std::string(suggested);
}

std::pair<std::string, std::string> split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

}  // namespace salvek::shell
