#include "config/identity.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace salvek::config {

namespace fs = std::filesystem;

std::optional<fs::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

namespace {

fs::path home_dir() {
  if (auto home = absolute_env("HOME")) return *home;
  return fs::temp_directory_path();
}

}  // namespace

fs::path xdg_data_home() {
  if (auto p = absolute_env("XDG_DATA_HOME")) return *p;
  return home_dir() / ".local" / "share";
}

fs::path xdg_config_home() {
  if (auto p = absolute_env("XDG_CONFIG_HOME")) return *p;
  return home_dir() / ".config";
}

SingleInstanceFolder single_instance_folder() {
  if (auto p = absolute_env("XDG_RUNTIME_DIR")) return {*p, false};
  // The shared temporary folder is seen by every user: a folder of this user's own there, named with
  // the user id, made 0700 and checked before use.
  return {fs::temp_directory_path() / (std::string(kIdentifier) + "-" + std::to_string(getuid())), true};
}

fs::path app_data_dir() { return xdg_data_home() / std::string(kIdentifier); }

fs::path web_profile_dir() { return app_data_dir() / "profile"; }

fs::path autostart_entry_path() { return xdg_config_home() / "autostart" / (std::string(kIdentifier) + ".desktop"); }

}  // namespace salvek::config
