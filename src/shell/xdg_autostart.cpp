/*
 * Keeps start at login as one desktop entry file: it is on while the file exists without a
 * Hidden=true line. Enabling builds the text from the name, executable and arguments, writes it to
 * a temporary file and renames that over the entry; asking and disabling need only the entry's
 * path.
 */
#include "shell/xdg_autostart.h"

#include <unistd.h>
#include <fstream>
#include <sstream>
#include <system_error>

namespace salvek::shell {
namespace fs = std::filesystem;

XdgStartAtLogin::XdgStartAtLogin(fs::path entry_path, std::string name, fs::path executable,
                                 std::vector<std::string> arguments)
    : entry_path_(std::move(entry_path)),
      name_(std::move(name)),
      executable_(std::move(executable)),
      arguments_(std::move(arguments)) {}

std::string quote_exec_argument(const std::string& argument) {
  // Inside double quotes the Exec rules escape " ` $ and \ with a backslash; the value itself is a
  // string value whose backslashes are escaped once more. A literal % is written %%.
  std::string quoted = "\"";
  // For example, a$b is written "a\\$b": reading the string value leaves "a\$b", and undoing the
  // quotes gives a$b.
  for (char c : argument) {
    switch (c) {
      case '"':
        quoted += "\\\\\"";
        break;
      case '`':
        quoted += "\\\\`";
        break;
      case '$':
        quoted += "\\\\$";
        break;
      case '\\':
        // One backslash becomes four: the string value's escapes halve them to two, the quoting
        // rules to one.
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

Result<std::string> XdgStartAtLogin::entry_text() const {
  auto has_line_break = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
  std::string exec = quote_exec_argument(executable_.string());
  // A line break would end the Exec line early, and the rest would be read as lines of the entry,
  // so such a value is refused.
  if (has_line_break(executable_.string())) return make_error("executable path holds a line break");
  for (const auto& a : arguments_) {
    if (has_line_break(a)) return make_error("launch argument holds a line break");
    exec += " " + quote_exec_argument(a);
  }
  std::string text;
  text += "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + name_ + "\n";
  text += "Exec=" + exec + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

Result<bool> XdgStartAtLogin::is_enabled() {
  std::error_code ec;
  // A path that cannot be examined also counts as off, because the error code is not looked at;
  // only a file that exists but does not open is reported as an error.
  if (!fs::is_regular_file(entry_path_, ec)) return false;
  std::ifstream in(entry_path_);
  if (!in) return make_error("cannot read " + entry_path_.string());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "Hidden=true") return false;
  }
  return true;
}

Status XdgStartAtLogin::enable() {
  auto text = entry_text();
  if (!text) return make_error(text.error());
  std::error_code ec;
  fs::create_directories(entry_path_.parent_path(), ec);
  if (ec) return make_error(ec.message());
  // The temporary file lies in the entry's own folder, since a rename replaces a file in one step
  // only within a file system. The process id keeps two processes from writing to the same one.
  const fs::path tmp = entry_path_.string() + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text.value();
    // Flushing brings a failed write, such as on a full disk, to light before the rename, while
    // the old entry still stands.
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return make_error("cannot write " + tmp.string());
    }
  }
  fs::rename(tmp, entry_path_, ec);
  if (ec) {
    // A second error code keeps the clean-up from overwriting the reason the rename failed.
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return make_error(ec.message());
  }
  return {};
}

Status XdgStartAtLogin::disable() {
  std::error_code ec;
  fs::remove(entry_path_, ec);
  if (ec) return make_error(ec.message());
  return {};
}

}  // namespace salvek::shell
