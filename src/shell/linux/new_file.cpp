#include "shell/linux/new_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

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

int rename_to_new_name(int from_fd, const std::string& from, int to_fd, const std::string& to) {
  return ::renameat2(from_fd, from.c_str(), to_fd, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : -errno;
}

// A descriptor closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// An opened folder, for the *at calls.
class FolderHandle : public Descriptor {
 public:
  explicit FolderHandle(const fs::path& folder)
      : Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
};

// Copies everything from `in` to `out`, one chunk in memory at a time.
bool copy_in_chunks(int in, int out, const FileOps& ops) {
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!ops.write_all(out, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return false;
  }
}

}  // namespace

FileOps system_file_ops() { return {create_new_file, write_all_bytes, sync_file, rename_to_new_name}; }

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

NewFile move_into_new_file(const fs::path& folder, const std::function<std::string(int)>& name_of_try,
                           const fs::path& source, const FileOps& ops) {
  FolderHandle dir(folder);
  if (dir.fd() < 0) return {NewFileOutcome::FolderUnavailable, {}};
  FolderHandle source_dir(source.parent_path().empty() ? fs::path(".") : source.parent_path());
  const std::string source_name = source.filename().string();
  if (source_dir.fd() < 0 || source_name.empty()) return {NewFileOutcome::CouldNotSave, {}};

  // One file system: a rename, which costs nothing whatever the size.
  bool renamable = true;
  for (int attempt = 1; renamable && attempt <= kMaxNameTries; ++attempt) {
    const std::string name = name_of_try(attempt);
    const int renamed = ops.rename_new(source_dir.fd(), source_name, dir.fd(), name);
    if (renamed == 0) {
      // The new name is kept once the folder's entry is on the disk.
      (void)::fsync(Descriptor(::openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)).fd());
      return {NewFileOutcome::Saved, folder / name};
    }
    if (renamed == -EEXIST) continue;
    // Across file systems (or where the file system cannot rename without replacing): a copy.
    if (renamed == -EXDEV || renamed == -EINVAL || renamed == -ENOSYS) {
      renamable = false;
      continue;
    }
    return {NewFileOutcome::CouldNotSave, {}};
  }
  if (renamable) return {NewFileOutcome::NoFreeName, {}};

  Descriptor in(::openat(source_dir.fd(), source_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.fd() < 0) return {NewFileOutcome::CouldNotSave, {}};
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name = name_of_try(attempt);
    const int fd = ops.create(dir.fd(), name);
    if (fd == -EEXIST) continue;
    if (fd < 0) return {NewFileOutcome::CouldNotSave, {}};
    const bool written = copy_in_chunks(in.fd(), fd, ops) && ops.sync(fd);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      (void)::unlinkat(dir.fd(), name.c_str(), 0);
      return {NewFileOutcome::CouldNotSave, {}};
    }
    (void)::unlinkat(source_dir.fd(), source_name.c_str(), 0);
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
