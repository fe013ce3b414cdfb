// Who the application is, and where it keeps things on this machine.
//
// The identity texts come from config/identity.json, the single place they are written: the build
// turns that file into the constants below, and the page build imports the same file for its own copy of
// the version. The profile folder, the single-instance socket and the autostart entry are all named after
// the identifier.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "salvek/identity_values.h"

namespace salvek::config {

inline constexpr std::string_view kProductName = SALVEK_IDENTITY_NAME;
// The name the user reads in titles, the tray and prompts.
inline constexpr std::string_view kArabicName = SALVEK_IDENTITY_ARABIC_NAME;
inline constexpr std::string_view kVersion = SALVEK_IDENTITY_VERSION;
inline constexpr std::string_view kIdentifier = SALVEK_IDENTITY_IDENTIFIER;
// The company field of the version information: the product word in lower case.
inline constexpr std::string_view kCompanyName = SALVEK_IDENTITY_COMPANY;

// The URL scheme and host under which the shell serves the embedded page set: pages live at
// salvek://localhost/index.html.
inline constexpr std::string_view kPageScheme = "salvek";
inline constexpr std::string_view kPageHost = "localhost";

// An environment variable that holds an absolute path (the XDG rules ignore relative ones).
std::optional<std::filesystem::path> absolute_env(const char* name);

// Base folders of the XDG base-directory rules: the environment variable when it holds an absolute path,
// otherwise the documented default under $HOME. Tests isolate the program by pointing these variables at a
// temporary folder.
std::filesystem::path xdg_data_home();
std::filesystem::path xdg_config_home();
// Where the single-instance lock and socket live: $XDG_RUNTIME_DIR when set and absolute; otherwise
// "local.salvek.companion-<uid>" in the system's temporary folder, which must be the user's alone.
struct SingleInstanceFolder {
  std::filesystem::path path;
  bool private_fallback = false;
};
SingleInstanceFolder single_instance_folder();

// $XDG_DATA_HOME/local.salvek.companion: everything the program keeps between runs.
std::filesystem::path app_data_dir();
// The persistent web profile (local storage, IndexedDB) that every window shares.
std::filesystem::path web_profile_dir();
// $XDG_CONFIG_HOME/autostart/local.salvek.companion.desktop: the start-at-login entry.
std::filesystem::path autostart_entry_path();

}  // namespace salvek::config
