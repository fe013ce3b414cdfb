// Saving bytes under a new name in a folder, never over anything that exists.
//
// Try n of a name is "<stem><extension>" for n = 1 and "<stem> (n)<extension>" after it, up to try 1000.
// Each name is created exclusively relative to the folder opened once, so an existing file or link of
// that name is never written through, the folder cannot be swapped between the tries, and two saves at
// the same moment take different names. The bytes are first written whole under a hidden owner-only
// name in the same folder ("<staged prefix><random>.part", the prefix the caller names) and flushed; only then does the
// file get its name, by a rename that never replaces. A failed write, or a kill at any moment, leaves no file under a
// final name that is not whole; a kill may leave the hidden file, which the next start removes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shell/linux/durable_file.h"
#include "shell/result.h"

namespace salvek::shell {

inline constexpr int kMaxNameTries = 1000;

// The system's steps of a save (durable_file.h), of which a write into a download can be slowed for
// tests.
FileOps system_file_ops();

// The name of try `attempt` (1 to 1000).
std::string numbered_file_name(std::string_view stem, std::string_view extension, int attempt);

enum class NewFileOutcome { Saved, FolderUnavailable, CouldNotSave, NoFreeName };

struct NewFile {
  NewFileOutcome outcome = NewFileOutcome::CouldNotSave;
  std::filesystem::path path;  // set when saved
  int error = 0;               // the failed step's errno, 0 when the system gave none
};

// What the user can be told about a failed step's errno: "read-only", "full", "not a folder" or
// "missing"; empty for any other (or no) errno.
std::string_view file_error_cause(int error);

// `text` with the cause of `error` after a colon ("Could not save the file: full"), or `text` alone.
std::string with_file_error_cause(std::string_view text, int error);

// Writes `content` under the first free name of `name_of_try` (called with 1, 2, ... 1000) in `folder`,
// staged under a name beginning with `staged_prefix` (a dot and a name of the caller's own).
NewFile save_new_file(const std::filesystem::path& folder, std::string_view staged_prefix,
                      const std::function<std::string(int)>& name_of_try, std::string_view content,
                      const FileOps& ops = system_file_ops());

// The bytes a copy between file systems holds at a time.
inline constexpr std::size_t kCopyChunkBytes = std::size_t{1} << 20;

// Moves the file `source` into `folder` under the first free name of `name_of_try`: renamed where both
// are on one file system, else copied in chunks of kCopyChunkBytes into a new file (flushed to the disk
// before it counts as saved) and the source removed. Memory use does not grow with the file's size. On
// failure nothing is left in `folder`; the source stays for the caller to remove. A copy is staged as
// `save_new_file` stages its bytes.
NewFile move_into_new_file(const std::filesystem::path& folder, std::string_view staged_prefix,
                           const std::function<std::string(int)>& name_of_try, const std::filesystem::path& source,
                           const FileOps& ops = system_file_ops());

// Makes the download folder when it is missing (the user-dirs rule: the folder is created on first use,
// with its parents); the error text names the folder and the system's reason.
Status ensure_download_folder(const std::filesystem::path& folder);

// "Downloads folder is unavailable: <folder>: <reason>", the text the pages read the folder and reason from;
// the reason is the cause of `file_error_cause` where there is one, else the system's text.
std::string download_folder_error(const std::string& problem);

// Removes the staged files (hidden, ours, not yet renamed) a killed run left in `folder`: the user's
// regular files named "<staged_prefix>...part". A prefix that is not a dot and a name removes nothing.
void remove_staged_files(const std::filesystem::path& folder, std::string_view staged_prefix);

// A file name a page suggested, as it may be saved: one plain name of at most 255 bytes, not "." or
// "..", without a slash, a NUL or a control character, not hidden (no leading dot); else "".
std::string plain_file_name(std::string_view suggested);

// Splits a plain name at its last dot ("a.tar.json" → "a.tar", ".json"); a name without one has no
// extension.
std::pair<std::string, std::string> split_extension(std::string_view name);

}  // namespace salvek::shell
