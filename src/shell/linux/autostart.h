// Start at login on Linux: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<id>.desktop) that starts
// this executable with the launch arguments.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::shell {

class XdgStartAtLogin : public StartAtLogin {
 public:
  using ExecutablePath = std::function<Result<std::filesystem::path>()>;

  XdgStartAtLogin(std::filesystem::path entry_path, std::string name, ExecutablePath executable,
                  std::vector<std::string> arguments, std::string icon = {});

  // True when the entry exists and is not marked Hidden=true (the autostart rules' "disabled" mark).
  // An entry that exists but cannot be read (not a file, no permission) is an error naming its path.
  Result<bool> is_enabled() override;
  // Writes the entry atomically: a new file beside it, flushed to disk, then renamed over it.
  Status enable() override;
  // Removes the entry; an absent entry is no error.
  Status disable() override;
  Result<std::string> executable_path() override;
  // The entry's Exec line, read by the desktop-entry rules, is this executable and the launch arguments.
  Result<bool> registered_here() override;

  // The entry's text. Exposed for tests.
  Result<std::string> entry_text() const;

 private:
  // The entry's text; none when there is no entry.
  Result<std::optional<std::string>> read_entry() const;

  std::filesystem::path entry_path_;
  std::string name_;
  ExecutablePath executable_;
  std::vector<std::string> arguments_;
  std::string icon_;  // the icon theme's name for the program; none when empty
};

// One argument quoted for an Exec line of a desktop entry (quoting and the value's own escapes).
std::string quote_exec_argument(const std::string& argument);
// A desktop entry's string value (TryExec, Icon): the backslash escaped.
std::string escape_string_value(const std::string& value);

// The arguments of an Exec value as written in the file (string escapes, then quoting, then %%);
// none when a quote is left open.
std::optional<std::vector<std::string>> parse_exec_value(const std::string& value);

// The value of `key` in the [Desktop Entry] group of a desktop file's text; none when absent.
std::optional<std::string> desktop_entry_value(const std::string& text, const std::string& key);

}  // namespace salvek::shell
