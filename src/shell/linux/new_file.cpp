/*
 * Puts bytes into a folder under a name that was free, in two stages: they are written whole under
 * a hidden name, then renamed to the first free name among the tries. Saving and moving share both
 * stages, but a move first attempts a direct rename, which needs no staging. Folders are opened
 * once and the renames work relative to those descriptors. The file steps come in through FileOps,
 * so a caller can replace them one by one. Helpers around this prepare the folder, clear staged
 * leftovers, word errors and check names.
 */
#include "shell/linux/new_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include "shell/linux/descriptor.h"

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

bool write_all_bytes(int fd, std::string_view data) {
#ifdef SALVEK_TEST_HOOKS
  // Test builds: each write into a download waits this long first, so that a test can stop the program
  // in the middle of a save.
  static const long delay_ms = [] {
    // The static is filled once, at the first write, so a later change of the variable has no
    // effect.
    const char* value = std::getenv("SALVEK_TEST_SAVE_DELAY_MS");
    return value ? std::strtol(value, nullptr, 10) : 0L;
  }();
  if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
#endif
  return write_fully(fd, data);
}

// The cause the pages know for an errno, else the system's own text.
std::string reason_of(int error) {
  const auto cause = file_error_cause(error);
  return cause.empty() ? std::string(std::strerror(error)) : std::string(cause);
}

// An opened folder, for the *at calls.
class FolderHandle : public Descriptor {
 public:
  // O_PATH needs no read permission on the folder itself, so one that may be searched but not
  // listed can still be opened. O_DIRECTORY makes the open fail for anything else.
  explicit FolderHandle(const fs::path& folder)
      : Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
};

// Copies everything from `in` to `out`, one chunk in memory at a time.
bool copy_in_chunks(int in, int out, const FileOps& ops) {
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n < 0) {
      // A signal arrived before any byte was read; nothing is lost by reading again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    // A read may return less than a full chunk, so `n` bytes are passed on and not the whole
    // buffer.
    if (!ops.write_all(out, std::string_view(chunk.data(), static_cast<std::size_t>(n)))) return false;
  }
}

// The permissions a new file gets from the process's umask (read without changing it).
mode_t published_mode() {
  // umask() can report the mask only by setting another, which would affect files that other
  // threads create meanwhile. 022 stands when the status file cannot be read or has no such line.
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  // New files get no execute bits: a mask of 0022 gives 0644, and 0027 gives 0640.
  return 0666 & ~mask;
}

std::string staged_name(std::string_view prefix) {
  // Each thread has its own generator, so concurrent saves need no lock around it.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name(prefix);
  // The array's size includes the closing NUL, so one is taken off to choose among the 62
  // characters.
  for (int i = 0; i < 10; ++i) name.push_back(kChars[random() % (sizeof kChars - 1)]);
  // remove_staged_files finds leftovers by this ending together with the prefix, so the two must
  // change together.
  return name + ".part";
}

// Writes the whole file under a hidden owner-only name in the folder, flushed to the disk; the name, or
// nullopt with nothing left behind and `error` set to the failed step's errno (0 when it gave none).
std::optional<std::string> stage_in_folder(int folder_fd, std::string_view prefix, const FileOps& ops,
                                           const std::function<bool(int)>& fill, int& error) {
  auto staged = stage_file(
      folder_fd, [prefix] { return staged_name(prefix); }, fill, published_mode(), ops, &error);
  if (!staged) return std::nullopt;
  error = 0;
  return std::move(staged).value();
}

// Gives the staged file the first free name, never over an existing one; on failure the staged file goes.
NewFile publish_staged(int folder_fd, const fs::path& folder, const std::string& staged,
                       const std::function<std::string(int)>& name_of_try, const FileOps& ops) {
  // This outcome stands when every try meets a taken name; any other failure replaces it below.
  NewFileOutcome outcome = NewFileOutcome::NoFreeName;
  int error = 0;
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name = name_of_try(attempt);
    // The rename itself finds out whether the name is taken, so no other process can slip in
    // between a check and the rename. It answers 0 or a negative errno.
    const int renamed = ops.rename_new(folder_fd, staged, folder_fd, name);
    if (renamed == -EEXIST) continue;
    if (renamed != 0) {
      // Another name would not cure this kind of error, so the tries end here.
      outcome = NewFileOutcome::CouldNotSave;
      error = -renamed;
      break;
    }
    (void)sync_folder(folder_fd);
    return {NewFileOutcome::Saved, folder / name};
  }
  (void)::unlinkat(folder_fd, staged.c_str(), 0);
  return {outcome, {}, error};
}

}  // namespace

std::string_view file_error_cause(int error) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return "read-only";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "full";
    case ENOTDIR:
      return "not a folder";
    case ENOENT:
      return "missing";
    default:
      // Empty lets each caller choose: with_file_error_cause adds nothing, while reason_of turns
      // to strerror.
      return {};
  }
}

std::string with_file_error_cause(std::string_view text, int error) {
  std::string out(text);
  if (const auto cause = file_error_cause(error); !cause.empty()) out.append(": ").append(cause);
  return out;
}

FileOps system_file_ops() {
  FileOps ops = plain_file_ops();
  ops.write_all = write_all_bytes;
  return ops;
}

std::string numbered_file_name(std::string_view stem, std::string_view extension, int attempt) {
  std::string name(stem);
  if (attempt > 1) name += " (" + std::to_string(attempt) + ")";
  // The extension brings its own dot, as split_extension returns it: "photo", ".png" and try 2
  // give "photo (2).png".
  name += extension;
  return name;
}

NewFile save_new_file(const fs::path& folder, std::string_view staged_prefix,
                      const std::function<std::string(int)>& name_of_try, std::string_view content,
                      const FileOps& ops) {
  FolderHandle dir(folder);
  // errno still belongs to the open in the constructor, so no other call may come between the two
  // lines.
  if (dir.fd() < 0) return {NewFileOutcome::FolderUnavailable, {}, errno};
  int error = 0;
  const auto staged = stage_in_folder(
      dir.fd(), staged_prefix, ops, [&](int fd) { return ops.write_all(fd, content); }, error);
  if (!staged) return {NewFileOutcome::CouldNotSave, {}, error};
  return publish_staged(dir.fd(), folder, *staged, name_of_try, ops);
}

NewFile move_into_new_file(const fs::path& folder, std::string_view staged_prefix,
                           const std::function<std::string(int)>& name_of_try, const fs::path& source,
                           const FileOps& ops) {
  FolderHandle dir(folder);
  if (dir.fd() < 0) return {NewFileOutcome::FolderUnavailable, {}, errno};
  // A bare file name has an empty parent path, which open() refuses, so the working directory is
  // named instead.
  FolderHandle source_dir(source.parent_path().empty() ? fs::path(".") : source.parent_path());
  const std::string source_name = source.filename().string();
  // A path ending in a slash has an empty file name and so names no file to move.
  if (source_dir.fd() < 0 || source_name.empty()) return {NewFileOutcome::CouldNotSave, {}};

  // One file system: a rename, which costs nothing whatever the size.
  bool renamable = true;
  for (int attempt = 1; renamable && attempt <= kMaxNameTries; ++attempt) {
    const std::string name = name_of_try(attempt);
    const int renamed = ops.rename_new(source_dir.fd(), source_name, dir.fd(), name);
    if (renamed == 0) {
      (void)sync_folder(dir.fd());
      return {NewFileOutcome::Saved, folder / name};
    }
    if (renamed == -EEXIST) continue;
    // Across file systems (or where the file system cannot rename without replacing): a copy.
    if (renamed == -EXDEV || renamed == -EINVAL || renamed == -ENOSYS) {
      // The continue returns to the loop's condition, which is now false, and control goes on to
      // the copy.
      renamable = false;
      continue;
    }
    return {NewFileOutcome::CouldNotSave, {}, -renamed};
  }
  // Still true here means all 1000 names were taken. A copy would try the same names, so none is
  // made.
  if (renamable) return {NewFileOutcome::NoFreeName, {}};

  // O_NOFOLLOW makes the open fail when the source's name is a symbolic link, so a link's target
  // is not copied.
  Descriptor in(::openat(source_dir.fd(), source_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.fd() < 0) return {NewFileOutcome::CouldNotSave, {}};
  int error = 0;
  const auto staged = stage_in_folder(
      dir.fd(), staged_prefix, ops, [&](int fd) { return copy_in_chunks(in.fd(), fd, ops); }, error);
  if (!staged) return {NewFileOutcome::CouldNotSave, {}, error};
  // Within the folder's file system now: published by a rename that cannot cross it.
  const FileOps local = {ops.create, ops.write_all, ops.sync, plain_file_ops().rename_new};
  NewFile saved = publish_staged(dir.fd(), folder, *staged, name_of_try, local);
  // The source goes after the copy has its final name, so a failure before that leaves it in
  // place. The unlink's result does not change the outcome, as the copy is saved either way.
  if (saved.outcome == NewFileOutcome::Saved) (void)::unlinkat(source_dir.fd(), source_name.c_str(), 0);
  return saved;
}

Status ensure_download_folder(const fs::path& folder) {
  std::error_code error;
  // This follows links, so a link to a folder will do.
  if (fs::is_directory(folder, error)) return {};
  // symlink_status looks at the link itself: a link whose target is gone counts as present and is
  // reported as not a folder, instead of being passed to create_directories.
  if (fs::exists(fs::symlink_status(folder, error))) return make_error(folder.string() + ": " + reason_of(ENOTDIR));
  // create_directories also returns false when the folder turned up in the meantime, so false
  // without an error is no failure.
  if (!fs::create_directories(folder, error) && error) {
    // In these two categories the value is an errno that reason_of can word; in another the number
    // would mean something else.
    const std::string reason = error.category() == std::generic_category() || error.category() == std::system_category()
                                   ? reason_of(error.value())
                                   : error.message();
    return make_error(folder.string() + ": " + reason);
  }
  std::fprintf(stderr, "downloads: made the missing download folder %s\n", folder.c_str());
  return {};
}

std::string download_folder_error(const std::string& problem) { return "Downloads folder is unavailable: " + problem; }

void remove_staged_files(const fs::path& folder, std::string_view staged_prefix) {
  // A lone "." would match the user's own hidden files that end in ".part", and an empty prefix
  // would match visible ones too.
  if (staged_prefix.size() < 2 || staged_prefix.front() != '.') return;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // rfind from position 0 tests just the start of the name. The size check comes before the
    // subtraction, which would wrap round for a name under five bytes.
    if (name.rfind(staged_prefix, 0) != 0 || name.size() < 5 || name.compare(name.size() - 5, 5, ".part") != 0)
      continue;
    struct stat st {};
    // lstat judges a link itself, so a link is passed over and not taken for the file it points
    // to.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // A separate error code, because a failed removal stored in `error` would end the loop and
    // leave the later files.
    std::error_code ignored;
    if (fs::remove(it->path(), ignored))
      std::fprintf(stderr, "downloads: removed %s, left by an earlier run\n", it->path().c_str());
  }
}

std::string plain_file_name(std::string_view suggested) {
  if (suggested.empty() || suggested.size() > 255 || suggested.front() == '.') return {};
  for (const char c : suggested) {
    // As a signed char, the bytes of a UTF-8 letter would be negative and fall below 0x20,
    // refusing names such as "é.txt".
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7f) return {};
  }
  return std::string(suggested);
}

std::pair<std::string, std::string> split_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot at the start marks a hidden name and not an extension, so ".profile" stays whole. The
  // two parts joined give the name back.
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

}  // namespace salvek::shell
