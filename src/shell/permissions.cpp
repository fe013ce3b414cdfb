/*
 * Flattens window grants, written as permission and set names, into tables from command key to
 * window labels, and answers from those tables whether a window may run a command.
 * make_command_authority expands the grants up front through expand_grants, which follows nested
 * sets with collect. Later checks go through command_allowed and find_command_grants and do not
 * walk the sets again. Denials are kept beside the allowances and settled at lookup, where a
 * matching denial wins.
 */
#include "shell/permissions.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace salvek::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kCorePrefix = "core:";
// A set may name other sets; the catalogue nests two deep. Anything deeper is a cycle.
constexpr int kMaxSetDepth = 8;

// Command keys reached from one window grant. Being sets, they hold a key once even when several
// permission sets lead to it.
struct Collected {
  std::set<std::string> allowed;
  std::set<std::string> denied;
};

void collect(const PermissionCatalogue& catalogue, const std::string& module, const std::string& id, int depth,
             Collected& out);

void collect_qualified(const PermissionCatalogue& catalogue, std::string_view qualified, int depth, Collected& out) {
  auto split = split_qualified_identifier(catalogue, qualified);
  // Nothing in this code catches the exception, so one unknown name makes the whole expand_grants
  // call fail instead of leaving a partial table.
  if (!split) throw std::invalid_argument("unknown permission module in " + std::string(qualified));
  collect(catalogue, split->first, split->second, depth, out);
}

void collect(const PermissionCatalogue& catalogue, const std::string& module, const std::string& id, int depth,
             Collected& out) {
  // Identifiers from a grant start at depth 0, so depth 8 still passes and 9 throws. Without this
  // limit, two sets that name each other would recurse until the stack ran out.
  if (depth > kMaxSetDepth) throw std::invalid_argument("permission sets nest too deep at " + module);
  // Permissions are looked up before sets, so a permission hides a set of the same name in the
  // same module.
  if (const Permission* p = catalogue.find_permission(module, id)) {
    for (const auto& c : p->allowed) out.allowed.insert(command_key(module, c));
    for (const auto& c : p->denied) out.denied.insert(command_key(module, c));
    return;
  }
  const PermissionSet* set = catalogue.find_set(module, id);
  if (!set) throw std::invalid_argument("unknown permission " + module + ":" + id);
  for (const auto& member : set->members) {
    // A bare member belongs to the set's own module; a qualified one names its module.
    if (member.find(':') == std::string::npos) {
      collect(catalogue, module, member, depth + 1, out);
    } else {
      collect_qualified(catalogue, member, depth + 1, out);
    }
  }
}

void add_window(std::map<std::string, std::vector<CommandGrant>>& map, const std::string& key,
                const std::string& window) {
  // All labels for a key are merged into its first grant. lower_bound keeps them sorted and
  // without duplicates: adding "panel" to "main", "ring" puts it between them, and adding "main"
  // again changes nothing.
  auto& grants = map[key];
  if (grants.empty()) grants.emplace_back();
  auto& labels = grants.front().window_patterns;
  auto at = std::lower_bound(labels.begin(), labels.end(), window);
  if (at == labels.end() || *at != window) labels.insert(at, window);
}

bool grant_applies(const CommandGrant& grant, std::string_view window_label, std::string_view webview_label,
                   const CallOrigin& origin) {
  // The origin has to fit first; the URL counts only for remote grants. After that a match on
  // either label is enough, and an empty pattern list matches nothing.
  if (grant.context != origin.context) return false;
  if (grant.context == GrantContext::Remote && grant.remote_url != origin.url) return false;
  // Every pattern is a plain label: exact, case-sensitive comparison.
  auto matches = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::find(patterns.begin(), patterns.end(), label) != patterns.end();
  };
  return matches(grant.webview_patterns, webview_label) || matches(grant.window_patterns, window_label);
}

}  // namespace

// The pointer leads into the catalogue's own map, so it must not be used after the catalogue is
// gone or that entry is removed. Null means there is no such module.
const ModuleManifest* PermissionCatalogue::find_module(std::string_view key) const {
  auto it = modules.find(std::string(key));
  return it == modules.end() ? nullptr : &it->second;
}

const Permission* PermissionCatalogue::find_permission(std::string_view module, std::string_view identifier) const {
  const ModuleManifest* m = find_module(module);
  if (!m) return nullptr;
  auto it = m->permissions.find(std::string(identifier));
  return it == m->permissions.end() ? nullptr : &it->second;
}

const PermissionSet* PermissionCatalogue::find_set(std::string_view module, std::string_view identifier) const {
  const ModuleManifest* m = find_module(module);
  if (!m) return nullptr;
  // "default" is answered from its own field, so an entry of that name in `sets` is never reached.
  if (identifier == "default") return m->default_set ? &*m->default_set : nullptr;
  auto it = m->sets.find(std::string(identifier));
  return it == m->sets.end() ? nullptr : &it->second;
}

std::optional<std::pair<std::string, std::string>> split_qualified_identifier(const PermissionCatalogue& catalogue,
                                                                              std::string_view qualified) {
  std::optional<std::pair<std::string, std::string>> best;
  for (const auto& [key, manifest] : catalogue.modules) {
    (void)manifest;
    // Module keys can contain colons themselves, so the longest matching key wins. With modules
    // "core" and "core:window", "core:window:x" splits into "core:window" and "x". A name with
    // nothing after the colon does not match.
    if (qualified.size() > key.size() + 1 && qualified.substr(0, key.size()) == key && qualified[key.size()] == ':' &&
        (!best || key.size() > best->first.size())) {
      best.emplace(key, std::string(qualified.substr(key.size() + 1)));
    }
  }
  return best;
}

std::string command_key(std::string_view module_key, std::string_view command) {
  // "core:window" with "show" gives "plugin:window|show", the form in which pages name the
  // command. Modules "core:window" and "window" would therefore share their keys.
  if (module_key.substr(0, kCorePrefix.size()) == kCorePrefix) module_key.remove_prefix(kCorePrefix.size());
  std::string key(kPluginPrefix);
  key.append(module_key).append("|").append(command);
  return key;
}

CommandPermissionTable expand_grants(const PermissionCatalogue& catalogue, const std::vector<WindowGrant>& grants) {
  CommandPermissionTable table;
  for (const WindowGrant& grant : grants) {
    // Collected afresh for each grant, so its commands go only to the windows listed beside it. A
    // key both allowed and denied lands in both tables.
    Collected reached;
    for (const auto& id : grant.identifiers) collect_qualified(catalogue, id, 0, reached);
    for (const auto& window : grant.windows) {
      for (const auto& key : reached.allowed) add_window(table.allowed, key, window);
      for (const auto& key : reached.denied) add_window(table.denied, key, window);
    }
  }
  return table;
}

std::vector<CommandGrant> find_command_grants(const CommandPermissionTable& table, std::string_view key,
                                              std::string_view window_label, std::string_view webview_label,
                                              const CallOrigin& origin) {
  const std::string k(key);
  // Denials are checked first, and one that applies empties the result, even if the allowance came
  // from a different window grant.
  if (auto d = table.denied.find(k); d != table.denied.end()) {
    for (const auto& grant : d->second) {
      if (grant_applies(grant, window_label, webview_label, origin)) return {};
    }
  }
  auto a = table.allowed.find(k);
  if (a == table.allowed.end()) return {};
  std::vector<CommandGrant> kept;
  for (const auto& grant : a->second) {
    if (grant_applies(grant, window_label, webview_label, origin)) kept.push_back(grant);
  }
  return kept;
}

CommandAuthority make_command_authority(PermissionCatalogue catalogue, const std::vector<WindowGrant>& grants) {
  CommandAuthority a;
  a.catalogue = std::move(catalogue);
  // Expands from the member, because the parameter has already been moved from.
  a.table = expand_grants(a.catalogue, grants);
  return a;
}

bool command_allowed(const CommandPermissionTable& table, std::string_view window_label, std::string_view key) {
  // Application commands are not looked up by name; one flag decides for all of them, whatever the
  // window.
  if (key.substr(0, kPluginPrefix.size()) != kPluginPrefix) return !table.application_grants_required;
  // One view per window, labelled like its window.
  return !find_command_grants(table, key, window_label, window_label, CallOrigin{}).empty();
}

std::string command_refusal_text(std::string_view window_label, std::string_view key) {
  std::string text(key);
  text.append(" not allowed on window ").append(window_label);
  return text;
}

}  // namespace salvek::shell
