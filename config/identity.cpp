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

fs::path xdg_runtime_dir() {
  if (auto p = absolute_env("XDG_RUNTIME_DIR")) return *p;
  return fs::temp_directory_path();
}

fs::path app_data_dir() { return xdg_data_home() / std::string(kIdentifier); }

fs::path web_profile_dir() { return app_data_dir() / "profile"; }

fs::path single_instance_socket_path() {
  if (auto runtime = absolute_env("XDG_RUNTIME_DIR")) return *runtime / (std::string(kIdentifier) + ".sock");
  // The shared temporary folder is seen by every user: keep one socket per user there.
  return fs::temp_directory_path() / (std::string(kIdentifier) + "-" + std::to_string(getuid()) + ".sock");
}

fs::path autostart_entry_path() { return xdg_config_home() / "autostart" / (std::string(kIdentifier) + ".desktop"); }

}  // namespace salvek::config
