// Which of the shell's own commands ("plugin:<module>|<command>") each window's page may call.
//
// The catalogue (config/permissions.cpp) declares, per shell module, one allow and one deny permission
// for every command plus the module's default set; the window grants name permissions and sets. At
// start-up the grants are expanded once into the CommandPermissionTable, and every shell command a page
// sends is checked against that table by the label of the window the host received it from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace salvek::shell {

// One permission of a module: the bare command names it allows and denies.
struct Permission {
  std::string identifier;
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

// A named group of identifiers, kept in the order they were declared. Members of a module's own set are
// bare identifiers of that module; qualified members ("core:window:default") name another module.
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;
};

struct ModuleManifest {
  std::optional<PermissionSet> default_set;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> sets;  // further sets besides "default"
};

// Module key ("core:window", "autostart") to its manifest, in byte order of the key.
class PermissionCatalogue {
 public:
  std::map<std::string, ModuleManifest> modules;

  const ModuleManifest* find_module(std::string_view key) const;
  const Permission* find_permission(std::string_view module, std::string_view identifier) const;
  // "default" finds the module's default set.
  const PermissionSet* find_set(std::string_view module, std::string_view identifier) const;
};

enum class GrantContext { Local, Remote };

// One grant of one command: for which pages and windows it holds.
struct CommandGrant {
  GrantContext context = GrantContext::Local;
  std::string remote_url;                    // only for Remote grants: the address the page must have
  std::vector<std::string> window_patterns;  // window labels, in byte order
  std::vector<std::string> webview_patterns;
  std::optional<uint64_t> scope;

  bool operator==(const CommandGrant&) const = default;
};

struct CommandPermissionTable {
  std::map<std::string, std::vector<CommandGrant>> allowed;  // command key -> grants
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<uint64_t, std::vector<std::string>> command_scopes;
  std::map<std::string, std::vector<std::string>> global_scopes;
  // Whether the application's own commands (names without "plugin:") also need a grant.
  bool application_grants_required = false;
};

// Permissions and sets, by qualified identifier, granted to a group of windows.
struct WindowGrant {
  std::vector<std::string> windows;
  std::vector<std::string> identifiers;
};

// What the shell keeps: the catalogue and the expanded table.
struct CommandAuthority {
  PermissionCatalogue catalogue;
  CommandPermissionTable table;
};

// The page that sends a call: the application's own assets, or a remote address.
struct CallOrigin {
  GrantContext context = GrantContext::Local;
  std::string url;
};

// "core:window:allow-set-size" -> {"core:window", "allow-set-size"}: the module is the longest module key
// of the catalogue that the identifier begins with, followed by a colon. Nullopt when none fits.
std::optional<std::pair<std::string, std::string>> split_qualified_identifier(const PermissionCatalogue& catalogue,
                                                                              std::string_view qualified);

// "plugin:" + module key without a leading "core:" + "|" + command.
std::string command_key(std::string_view module_key, std::string_view command);

// Expands the grants into the command table: one local grant per command key, listing (in byte order)
// every window that reaches the command through any of its grants. Throws std::invalid_argument for an
// identifier the catalogue does not hold, so a typo in the grants fails at once rather than granting
// less than meant.
CommandPermissionTable expand_grants(const PermissionCatalogue& catalogue, const std::vector<WindowGrant>& grants);

// The grants of `key` that apply to the calling window, web view and page; empty means refused.
std::vector<CommandGrant> find_command_grants(const CommandPermissionTable& table, std::string_view key,
                                              std::string_view window_label, std::string_view webview_label,
                                              const CallOrigin& origin);

// The catalogue and its grants expanded; throws like expand_grants. Built once, with the application
// context, so that no page call pays for it.
CommandAuthority make_command_authority(PermissionCatalogue catalogue, const std::vector<WindowGrant>& grants);

// The check the host runs before every shell command a page sends: true when the window (the label
// from the host's own binding of the view, never from the page) may call the command. The page is one
// of the application's own. Names without the "plugin:" prefix are the application's own commands and
// need no grant.
bool command_allowed(const CommandPermissionTable& table, std::string_view window_label, std::string_view command_key);

// The error text the page receives for a refused call:
// "<key> not allowed on window <label>", e.g. "plugin:shell|open not allowed on window ring".
std::string command_refusal_text(std::string_view window_label, std::string_view command_key);

}  // namespace salvek::shell
