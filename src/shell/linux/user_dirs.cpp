/*
 * Finds the download folder by treating user-dirs.dirs as text. xdg_download_dir loads the start
 * of the file and hands it to parse_user_dirs_value, which cuts it into lines and asks parse_line
 * about each. A line that does not parse is passed over without an error, so an unusable file
 * leads on to the environment value and then to home/Downloads.
 */
#include "shell/linux/user_dirs.h"

#include <fstream>
#include <sstream>
#include <string>

namespace salvek::shell {

namespace fs = std::filesystem;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The user-dirs file is a few lines; anything far larger is not one.
constexpr std::streamsize kMaxFileBytes = std::streamsize{64} * 1024;

// The value of one line KEY="...", or none.
std::optional<fs::path> parse_line(std::string_view line, std::string_view key, const fs::path& home) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  line.remove_prefix(i);
  // The '=' must follow at once, so a longer name that merely starts with the key does not match.
  // The size test comes first to keep line[key.size()] in range.
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') return std::nullopt;
  line.remove_prefix(key.size() + 1);
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  bool from_home = false;
  if (line.starts_with("$HOME")) {
    from_home = true;
    line.remove_prefix(5);
  } else if (!line.starts_with("/")) {
    return std::nullopt;
  }

  std::string value;
  std::size_t at = 0;
  bool closed = false;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '\\') {
      // As inside a shell's double quotes: the backslash escapes only $ ` " and itself.
      if (++at == line.size()) return std::nullopt;
      const char next = line[at];
      // "\n" keeps its backslash and gives two characters, while "\$" gives "$" alone.
      if (next != '$' && next != '`' && next != '"' && next != '\\') value += '\\';
      value += next;
    } else if (c == '"') {
      closed = true;
      ++at;
      break;
    } else if (c == '$' || c == '`') {
      return std::nullopt;
    } else {
      value += c;
    }
  }
  if (!closed) return std::nullopt;

  // Only white space, or white space and a comment, after the closing quote.
  std::string_view rest = line.substr(at);
  std::size_t blanks = 0;
  while (blanks < rest.size() && is_blank(rest[blanks])) ++blanks;
  if (blanks < rest.size() && !(blanks > 0 && rest[blanks] == '#')) return std::nullopt;

  if (!from_home) return fs::path(value);
  if (value.empty()) return home;
  if (value.front() != '/') return std::nullopt;  // "$HOMEfoo" names another variable
  // The leading slash is dropped because joining an absolute path would replace home: "/Music" is
  // joined as "Music".
  return home / value.substr(1);
}

}  // namespace

std::optional<fs::path> parse_user_dirs_value(std::string_view text, std::string_view key, const fs::path& home) {
  std::optional<fs::path> found;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A later match replaces an earlier one; a later line that fails to parse leaves it in place.
    if (auto value = parse_line(line, key, home)) found = std::move(value);
    start = end + 1;
  }
  return found;
}

fs::path xdg_download_dir(const fs::path& home, const fs::path& config_home, const std::optional<fs::path>& env_value) {
  std::ifstream in(config_home / "user-dirs.dirs", std::ios::binary);
  if (in) {
    std::string text(static_cast<std::size_t>(kMaxFileBytes), '\0');
    in.read(text.data(), kMaxFileBytes);
    // A file shorter than the buffer ends the read early; gcount() tells how much of the buffer to
    // keep.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (auto value = parse_user_dirs_value(text, "XDG_DOWNLOAD_DIR", home)) return *value;
  }
  if (env_value && env_value->is_absolute()) return *env_value;
  return home / "Downloads";
}

}  // namespace salvek::shell
