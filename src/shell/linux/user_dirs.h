// The user's download folder, as `xdg-user-dir DOWNLOAD` finds it, without running the file as a
// shell script: $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs) is read as data.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace salvek::shell {

// The value of `key` ("XDG_DOWNLOAD_DIR") in the text of a user-dirs.dirs file: the last line of the
// form KEY="$HOME/relative", KEY="$HOME" or KEY="/absolute" (a backslash escapes $ ` " and itself, as in a shell's
// double quotes; a comment may follow after white space). A line with anything a shell would expand or run (an
// unescaped $ past the leading $HOME, a backtick), an unclosed quote or other text after the value
// counts as absent.
std::optional<std::filesystem::path> parse_user_dirs_value(std::string_view text, std::string_view key,
                                                           const std::filesystem::path& home);

// The download folder: the value in config_home/user-dirs.dirs; else `env_value` (an absolute
// $XDG_DOWNLOAD_DIR); else home/Downloads. Whether the folder exists is not checked.
std::filesystem::path xdg_download_dir(const std::filesystem::path& home, const std::filesystem::path& config_home,
                                       const std::optional<std::filesystem::path>& env_value);

}  // namespace salvek::shell
