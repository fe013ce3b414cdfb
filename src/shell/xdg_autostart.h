// Start at login on Linux: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<id>.desktop) that starts
// this executable with the launch arguments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::shell {

class XdgStartAtLogin : public StartAtLogin {
 public:
  XdgStartAtLogin(std::filesystem::path entry_path, std::string name, std::filesystem::path executable,
                  std::vector<std::string> arguments);

  // True when the entry exists and is not marked Hidden=true (the autostart rules' "disabled" mark).
  Result<bool> is_enabled() override;
  // Writes the entry (replacing it whole, so a reader never sees half an entry).
  Status enable() override;
  // Removes the entry; an absent entry is no error.
  Status disable() override;

  // The entry's text. Exposed for tests.
  Result<std::string> entry_text() const;

 private:
  std::filesystem::path entry_path_;
  std::string name_;
  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
};

// One argument quoted for an Exec line of a desktop entry (quoting and the value's own escapes).
std::string quote_exec_argument(const std::string& argument);

}  // namespace salvek::shell
