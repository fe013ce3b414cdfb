/*
 * Writes, removes and checks one desktop file that starts this program at login. Writing goes from
 * the executable callback and the arguments through quoting to the entry's text and an atomic
 * replace; checking goes back, from the file through key lookup and unquoting to a plain argument
 * list. quote_exec_argument and parse_exec_value have to stay inverses, because registered_here
 * compares the parsed list with the unquoted arguments. Nothing is cached: a query about the entry
 * reads the file again, so changes made by other programs are seen.
 */
#include "shell/linux/autostart.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/linux/durable_file.h"

namespace salvek::shell {
namespace fs = std::filesystem;

XdgStartAtLogin::XdgStartAtLogin(fs::path entry_path, std::string name, ExecutablePath executable,
                                 std::vector<std::string> arguments, std::string icon)
    : entry_path_(std::move(entry_path)),
      name_(std::move(name)),
      executable_(std::move(executable)),
      arguments_(std::move(arguments)),
      icon_(std::move(icon)) {}

std::string escape_string_value(const std::string& value) {
  // A string value escapes only the backslash (line breaks are refused before this).
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string quote_exec_argument(const std::string& argument) {
  // Inside double quotes the Exec rules escape " ` $ and \ with a backslash; the value itself is a
  // string value whose backslashes are escaped once more. A literal % is written %%.
  std::string quoted = "\"";
  for (char c : argument) {
    switch (c) {
      case '"':
        // The file gets two backslashes and the quote. The string escapes reduce that to one
        // backslash and the quote, which the Exec quoting then reads as a plain quote.
        quoted += "\\\\\"";
        break;
      case '`':
        quoted += "\\\\`";
        break;
      case '$':
        quoted += "\\\\$";
        break;
      case '\\':
        // One backslash becomes four in the file: the string escapes halve them to two, and the
        // Exec quoting halves those to one.
        quoted += "\\\\\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::optional<std::vector<std::string>> parse_exec_value(const std::string& raw) {
  // The string value's escapes first.
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[++i];
      // An unlisted escape yields its second character, which is also how a doubled backslash
      // becomes a single one.
      value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      value += raw[i];
    }
  }
  // Then the Exec quoting.
  std::vector<std::string> args;
  std::string current;
  bool in_word = false, quoted = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    // Tested before the quote state, so %% means one percent sign both inside and outside quotes.
    // A single % falls through and is kept.
    if (c == '%' && next == '%') {
      current += '%';
      in_word = true;
      ++i;
    } else if (quoted) {
      // Inside quotes a backslash escapes only these four characters; before any other it stays in
      // the argument.
      if (c == '\\' && (next == '"' || next == '`' || next == '$' || next == '\\')) {
        current += next;
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ') {
      // A run of spaces adds no empty arguments, because in_word is false after the first one.
      if (in_word) args.push_back(std::move(current));
      current.clear();
      in_word = false;
    } else if (c == '"') {
      // Setting in_word here lets "" count as an empty argument. Quotes may also open in the
      // middle of a word: a"b c"d gives the single argument ab cd.
      quoted = in_word = true;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (quoted) return std::nullopt;
  if (in_word) args.push_back(std::move(current));
  return args;
}

std::optional<std::string> desktop_entry_value(const std::string& text, const std::string& key) {
  bool in_group = false;
  // The loop does not stop at a match, so the last line with the key wins: Hidden=false followed
  // by Hidden=true gives true.
  std::optional<std::string> found;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) {
      // Any other group header switches matching off, so an Exec key of another group is not taken
      // for the entry's own.
      in_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_group || line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Blanks around the equals sign are dropped, so "Exec = a" has the key Exec and the value a.
    // Blanks at the end of the value stay.
    std::string name = line.substr(0, eq);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name != key) continue;
    std::size_t v = eq + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
    found = line.substr(v);
  }
  return found;
}

Result<std::string> XdgStartAtLogin::entry_text() const {
  auto executable = executable_();
  if (!executable) return make_error(executable.error());
  auto has_line_break = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
  const std::string path = executable.value().string();
  // A line break would end the Exec line early, and the rest would be read as a line of its own.
  if (has_line_break(path)) return make_error("executable path holds a line break");
  std::string exec = quote_exec_argument(path);
  for (const auto& a : arguments_) {
    if (has_line_break(a)) return make_error("launch argument holds a line break");
    exec += " " + quote_exec_argument(a);
  }
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + name_ + "\n";
  text += "Exec=" + exec + "\n";
  // The session skips an entry whose program is gone: a removed program is not started at every login.
  text += "TryExec=" + escape_string_value(path) + "\n";
  // The icon is optional, so one with a line break is left out instead of failing the whole entry.
  if (!icon_.empty() && !has_line_break(icon_)) text += "Icon=" + escape_string_value(icon_) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

Result<std::optional<std::string>> XdgStartAtLogin::read_entry() const {
  const std::string unreadable = "cannot read the autostart entry " + entry_path_.string() + ": ";
  // O_NONBLOCK keeps a FIFO planted at the path from hanging the read.
  const int fd = ::open(entry_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      // A dangling link is an entry that cannot be read, not an absent one.
      std::error_code ec;
      if (!fs::is_symlink(fs::symlink_status(entry_path_, ec))) return std::optional<std::string>{};
    }
    return make_error(unreadable + std::strerror(errno));
  }
  struct stat info {};
  // The check looks at the opened descriptor, not at the path again, so it concerns the very file
  // that is read below.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return make_error(unreadable + "not a regular file");
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return make_error(unreadable + std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>{std::move(text)};
}

Result<bool> XdgStartAtLogin::is_enabled() {
  auto entry = read_entry();
  if (!entry) return make_error(entry.error());
  if (!entry.value()) return false;
  // An entry without a Hidden key counts as enabled, as does any value other than exactly "true".
  return desktop_entry_value(*entry.value(), "Hidden") != "true";
}

Result<std::string> XdgStartAtLogin::executable_path() {
  auto executable = executable_();
  if (!executable) return make_error(executable.error());
  return executable.value().string();
}

// Compares argument lists and not text, so an entry quoted differently still matches, while a
// missing, extra or reordered argument does not. No entry, no Exec key or an open quote is a plain
// false; only a failed path lookup or read is an error.
Result<bool> XdgStartAtLogin::registered_here() {
  auto executable = executable_();
  if (!executable) return make_error(executable.error());
  auto entry = read_entry();
  if (!entry) return make_error(entry.error());
  if (!entry.value()) return false;
  const auto exec = desktop_entry_value(*entry.value(), "Exec");
  if (!exec) return false;
  const auto args = parse_exec_value(*exec);
  if (!args) return false;
  std::vector<std::string> expected = {executable.value().string()};
  expected.insert(expected.end(), arguments_.begin(), arguments_.end());
  return *args == expected;
}

Status XdgStartAtLogin::enable() {
  // The text is built before the disk is touched, so a failed path lookup or a refused line break
  // leaves the old entry and the folders as they were.
  auto text = entry_text();
  if (!text) return make_error(text.error());
  std::error_code ec;
  fs::create_directories(entry_path_.parent_path(), ec);
  if (ec) return make_error(ec.message());
  // A reader or a crash sees the old entry or the new one, never half of one.
  return replace_file_durably(entry_path_.parent_path(), entry_path_.filename().string(), text.value(), 0644);
}

Status XdgStartAtLogin::disable() {
  std::error_code ec;
  // remove reports an absent file through its return value and not through ec, so disabling twice
  // succeeds. A link is removed itself, not its target.
  fs::remove(entry_path_, ec);
  if (ec) return make_error(ec.message());
  return {};
}

}  // namespace salvek::shell
