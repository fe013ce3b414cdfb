// The compiled-in application context: everything the shell needs before the first window exists,
// built once at start-up by `build_app_context` and read only afterwards (any thread may read it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/icon_data.h"
#include "shell/asset_table.h"
#include "shell/content_security_policy.h"
#include "shell/permissions.h"
#include "shell/window_definition.h"

namespace salvek::frame {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct SecuritySettings {
  shell::ContentSecurityPolicy release_policy;
  shell::ContentSecurityPolicy development_policy;
  bool freeze_prototype = false;
  // The shell adds hash and nonce sources to the policy of each served page.
  bool complete_policy_per_page = true;
  bool local_file_protocol = false;
  std::vector<std::string> local_file_scope;
  // Pages talk to the host directly, not through an isolating frame.
  bool isolated_command_channel = false;
  // Grants live in the compiled permission tables, none in the configuration.
  std::vector<std::string> configuration_grants;
  // Extra headers for served pages: none.
  std::vector<std::pair<std::string, std::string>> response_headers;
};

struct BuildSettings {
  std::string dev_server_url;          // only development builds load pages from there
  std::filesystem::path page_set_dir;  // relative to the native project folder
};

struct PackagingSettings {
  bool active = true;
  std::string targets = "all";
  std::vector<std::string> icons;
};

struct ApplicationConfig {
  Identity identity;
  std::vector<shell::WindowDefinition> windows;
  SecuritySettings security;
  bool tray_icon_declared = false;
  bool global_script_api = false;
  bool platform_switches = false;  // private macOS interfaces, a GTK application id
  BuildSettings build;
  PackagingSettings packaging;
  // Settings of the shell's services: {"shell": {"open": <external-link expression>}}.
  nlohmann::json services;
};

struct SemanticVersion {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct ApplicationContext {
  ApplicationConfig config;
  PackageInfo package;
  // The shell's default window icon: the largest of the compiled-in window icons (PNG).
  std::optional<EmbeddedIcon> default_window_icon;
  bool tray_icon = false;  // setup builds the tray with its own icon
  shell::CommandAuthority authority;
  shell::PageAssets assets;
  std::vector<std::string> global_api_scripts;  // none
};

// Parses "major.minor.patch" with an optional "-pre-release" and "+build" part; none when malformed.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

// The compiled-in values the context is made of. Start-up fills them from config/ (lib/compiled_values.h).
struct CompiledValues {
  Identity identity;
  std::vector<shell::WindowDefinition> windows;
  shell::ContentSecurityPolicy release_policy;
  shell::ContentSecurityPolicy development_policy;
  std::string dev_server_url;
  // The icon files the installers install (paths relative to the project folder).
  std::vector<std::string> packaging_icons;
  std::string external_link_expression;
  shell::PermissionCatalogue permission_catalogue;
  std::vector<shell::WindowGrant> permission_grants;
};

// Builds the context from the compiled-in values and the page set, expanding the permission grants.
// No file, registry or environment is read: every call yields the same record. Throws when the version
// is not a semantic version or a grant names an unknown permission (build mistakes).
ApplicationContext build_app_context(const CompiledValues& values, const shell::PageAssets& assets);

}  // namespace salvek::frame
