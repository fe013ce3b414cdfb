/*
 * Checks how the permission catalogue and the window grants expand into a table of commands per
 * window, and how that table answers a call. The tests share one authority, built on first use and
 * then only read: its table serves the lookups, its catalogue the structural checks. The expanded
 * table is compared with a second one written by hand, and the totals are checked as well, so a
 * change to the grants must be made in both places. Other tests expand a single identifier for a
 * made-up window against the same catalogue, which shows what one set or permission brings without
 * the program's own grants.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/permissions.h"
#include "config/window_definitions.h"

namespace {

using salvek::shell::CallOrigin;
using salvek::shell::CommandPermissionTable;
using salvek::shell::GrantContext;
using salvek::shell::PermissionCatalogue;

// The program's authority: the compiled-in catalogue and grants, expanded once.
const salvek::shell::CommandAuthority& command_authority() {
  // A function-local static is built on the first call and lives until the program ends, so tests
  // may keep references into its table and catalogue.
  static const auto authority = salvek::shell::make_command_authority(salvek::config::build_permission_catalogue(),
                                                                      salvek::config::window_permission_grants());
  return authority;
}

bool command_allowed(std::string_view window, std::string_view key) {
  return salvek::shell::command_allowed(command_authority().table, window, key);
}

// The per-window command table, written out by group and module independently of the catalogue, so that
// a slip in either the catalogue's command lists or its default sets shows up as a difference.
std::map<std::string, std::set<std::string>> transcribed_table() {
  // These modules go to all seven windows. Their lists hold 8, 4, 5, 22, 8, 1, 12, 4 and 28
  // commands, 92 together, the same number that `core:default` expands to further down.
  const std::map<std::string, std::vector<std::string>> group_a = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "version", "shell_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                  "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                  "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                  "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                  "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                  "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                  "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
  const std::set<std::string> all = {"checkpoint", "coaching", "go-hint", "main", "pause", "ring", "strict"};
  std::map<std::string, std::set<std::string>> table;
  // Keys take the form `plugin:path|join`: the module stands without the `core:` prefix that the
  // catalogue puts before its name.
  for (const auto& [module, commands] : group_a) {
    for (const auto& c : commands) table["plugin:" + module + "|" + c] = all;
  }
  // Plain assignment is enough here and in the next loop, since none of these keys occurs in the
  // shared group and no window list is overwritten.
  for (const char* key : {"plugin:autostart|is_enabled", "plugin:shell|open"}) table[key] = {"main"};
  // Moving and sizing go to four windows; main, coaching and go-hint are left out, which the
  // lookup cases below check again one by one.
  for (const char* key : {"plugin:window|set_position", "plugin:window|set_size", "plugin:window|start_dragging",
                          "plugin:window|start_resize_dragging"}) {
    table[key] = {"checkpoint", "pause", "ring", "strict"};
  }
  return table;
}

TEST(Permissions, ExpansionEqualsTheTranscribedTable) {
  const CommandPermissionTable& table = command_authority().table;
  std::map<std::string, std::set<std::string>> expanded;
  for (const auto& [key, grants] : table.allowed) {
    // One entry per command means that the windows of separate grants are gathered into a single
    // record. It is an assertion because front() on an empty list would be undefined.
    ASSERT_EQ(grants.size(), 1u) << key;
    const auto& g = grants.front();
    EXPECT_EQ(g.context, GrantContext::Local) << key;
    EXPECT_TRUE(g.webview_patterns.empty()) << key;
    EXPECT_FALSE(g.scope.has_value()) << key;
    EXPECT_TRUE(std::is_sorted(g.window_patterns.begin(), g.window_patterns.end())) << key;
    expanded[key] = {g.window_patterns.begin(), g.window_patterns.end()};
    // The set drops repeats, so a smaller size than the list's shows that a window was named
    // twice.
    EXPECT_EQ(expanded[key].size(), g.window_patterns.size()) << key << " lists a window twice";
  }
  const auto expected = transcribed_table();
  // 92 shared commands, 2 for main and 4 for moving and sizing make 98. This guards the
  // handwritten table itself, before the comparison relies on it.
  EXPECT_EQ(expected.size(), 98u);
  EXPECT_EQ(expanded, expected);
  // The program's grants use no deny permissions and no scopes, so a deny or a scope added to them
  // shows up here even if the allowed commands stay the same.
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());
  EXPECT_FALSE(table.application_grants_required);

  std::size_t patterns = 0;
  std::map<std::string, int> per_window;
  for (const auto& [key, windows] : expanded) {
    patterns += windows.size();
    for (const auto& w : windows) ++per_window[w];
  }
  // 92 commands for 7 windows are 644, plus 2 for main alone and 4 for each of 4 windows, 16,
  // which makes 662.
  EXPECT_EQ(patterns, 662u);
  // Each window starts from the 92 shared commands; main adds 2, the four windows that can be
  // moved add 4, and coaching and go-hint add nothing.
  EXPECT_EQ(per_window, (std::map<std::string, int>{{"checkpoint", 96},
                                                    {"coaching", 92},
                                                    {"go-hint", 92},
                                                    {"main", 94},
                                                    {"pause", 96},
                                                    {"ring", 96},
                                                    {"strict", 96}}));
}

// Both sides are gathered into sets, so the test fails for a defined window without any grant as
// well as for a grant that names a window nobody defines.
TEST(Permissions, GrantsNameExactlyTheSevenWindows) {
  std::set<std::string> labels;
  for (const auto& d : salvek::config::window_definitions()) labels.insert(d.label);
  std::set<std::string> granted;
  for (const auto& g : salvek::config::window_permission_grants()) granted.insert(g.windows.begin(), g.windows.end());
  EXPECT_EQ(granted, labels);
}

// Counts per module as the catalogue declares them: commands, and members of the default set.
TEST(Permissions, CatalogueFollowsTheGenerationRule) {
  const PermissionCatalogue& cat = command_authority().catalogue;
  // The first number is the module's commands, the second the members of its default set. `core`
  // has no commands of its own; its 9 members are the default sets of the nine `core:` modules.
  const std::map<std::string, std::pair<std::size_t, std::size_t>> counts = {
      {"autostart", {3, 3}},      {"core", {0, 9}},          {"core:app", {15, 8}},     {"core:event", {4, 4}},
      {"core:image", {5, 5}},     {"core:menu", {22, 22}},   {"core:path", {8, 8}},     {"core:resources", {1, 1}},
      {"core:tray", {12, 12}},    {"core:webview", {18, 4}}, {"core:window", {78, 28}}, {"log", {1, 1}},
      {"notification", {16, 16}}, {"shell", {5, 1}},
  };
  // Comparing the sizes first catches a module missing from the catalogue; the loop by itself
  // would notice just the unexpected ones.
  ASSERT_EQ(cat.modules.size(), counts.size());
  std::size_t permissions = 0;
  for (const auto& [key, manifest] : cat.modules) {
    ASSERT_TRUE(counts.count(key)) << key;
    const auto [commands, members] = counts.at(key);
    // Each command yields an allow and a deny permission, so the 78 commands of `core:window` give
    // 156.
    EXPECT_EQ(manifest.permissions.size(), 2 * commands) << key;
    permissions += manifest.permissions.size();
    ASSERT_TRUE(manifest.default_set.has_value()) << key;
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_EQ(manifest.default_set->members.size(), members) << key;
    EXPECT_TRUE(manifest.sets.empty()) << key;
    for (const auto& [id, p] : manifest.permissions) {
      EXPECT_EQ(id, p.identifier);
      // rfind with position 0 can match at the very start only, which makes it a prefix test.
      const bool allow = id.rfind("allow-", 0) == 0;
      ASSERT_TRUE(allow || id.rfind("deny-", 0) == 0) << id;
      // `named` is the list that must hold the one command, `other` the list that must stay empty:
      // for an allow permission these are `allowed` and `denied`, for a deny permission the
      // reverse.
      const auto& named = allow ? p.allowed : p.denied;
      const auto& other = allow ? p.denied : p.allowed;
      ASSERT_EQ(named.size(), 1u) << key << " " << id;
      EXPECT_TRUE(other.empty()) << key << " " << id;
      // Works back from the command to the identifier: `set_size` becomes `set-size`, and with the
      // prefix `allow-set-size`. The identifier must therefore follow its command whenever that is
      // renamed.
      std::string tail = named.front();
      for (char& c : tail)
        if (c == '_') c = '-';
      EXPECT_EQ(id, (allow ? "allow-" : "deny-") + tail);
      // Each allow has its deny twin.
      EXPECT_NE(cat.find_permission(key, (allow ? "deny-" : "allow-") + tail), nullptr) << id;
    }
    // Members of a module's own default set are bare ids of its permissions; only core gathers sets.
    for (const auto& m : manifest.default_set->members) {
      // Members of `core` are qualified names such as `core:window:default`, so they are checked
      // by their two ends; the 8 characters cut off are the length of `:default`.
      if (key == "core") {
        EXPECT_EQ(m.rfind("core:", 0), 0u) << m;
        EXPECT_EQ(m.substr(m.size() - 8), ":default") << m;
      } else {
        EXPECT_NE(cat.find_permission(key, m), nullptr) << key << " " << m;
      }
    }
  }
  // The command counts above add up to 188, and two permissions for each make 376.
  EXPECT_EQ(permissions, 376u);
}

TEST(Permissions, QualifiedIdentifiersSplitAtTheLongestModule) {
  const PermissionCatalogue& cat = command_authority().catalogue;
  using Split = std::optional<std::pair<std::string, std::string>>;
  // `core` is a module too, so a split at the first colon would look for `window:allow-set-size`
  // in the wrong place.
  EXPECT_EQ(salvek::shell::split_qualified_identifier(cat, "core:window:allow-set-size"),
            Split({"core:window", "allow-set-size"}));
  EXPECT_EQ(salvek::shell::split_qualified_identifier(cat, "core:default"), Split({"core", "default"}));
  EXPECT_EQ(salvek::shell::split_qualified_identifier(cat, "shell:allow-open"), Split({"shell", "allow-open"}));
  EXPECT_EQ(salvek::shell::split_qualified_identifier(cat, "nowhere:allow-x"), std::nullopt);
  // With nothing left after `core:window` as a module, the split falls back to `core`. It does not
  // ask whether `window` exists there; expansion refuses that name later.
  EXPECT_EQ(salvek::shell::split_qualified_identifier(cat, "core:window"), Split({"core", "window"}));
}

// Returns the allowed keys alone, so a deny identifier would look like an empty result; the deny
// case below therefore calls expand_grants itself. The window `w` need not be defined anywhere.
std::set<std::string> expand_one(const std::string& id) {
  auto t = salvek::shell::expand_grants(command_authority().catalogue, {{{"w"}, {id}}});
  std::set<std::string> keys;
  for (const auto& [k, g] : t.allowed) keys.insert(k);
  return keys;
}

TEST(Permissions, SetsExpandToTheirCommands) {
  const auto core = expand_one("core:default");
  // The default sets of the nine core modules hold 8, 4, 5, 22, 8, 1, 12, 4 and 28 members, 92 in
  // all. Toggling devtools and maximizing are among them, while set_size needs a grant of its own.
  EXPECT_EQ(core.size(), 92u);
  EXPECT_TRUE(core.count("plugin:webview|internal_toggle_devtools"));
  EXPECT_TRUE(core.count("plugin:window|internal_toggle_maximize"));
  EXPECT_FALSE(core.count("plugin:window|set_size"));

  EXPECT_EQ(expand_one("shell:default"), std::set<std::string>{"plugin:shell|open"});
  EXPECT_EQ(expand_one("shell:allow-open"), std::set<std::string>{"plugin:shell|open"});
  // The default set would also bring enable and disable, which no window has in the table above;
  // granting it to main would break that comparison.
  EXPECT_EQ(
      expand_one("autostart:default"),
      (std::set<std::string>{"plugin:autostart|disable", "plugin:autostart|enable", "plugin:autostart|is_enabled"}));
  EXPECT_EQ(expand_one("core:window:allow-set-size"), std::set<std::string>{"plugin:window|set_size"});

  // A deny permission is recorded under the same key but in the denied table, and allows nothing
  // by itself.
  auto deny = salvek::shell::expand_grants(command_authority().catalogue, {{{"w"}, {"shell:deny-open"}}});
  EXPECT_TRUE(deny.allowed.empty());
  ASSERT_EQ(deny.denied.count("plugin:shell|open"), 1u);
}

TEST(Permissions, UnknownGrantIdentifiersFailTheBuild) {
  const auto& cat = command_authority().catalogue;
  // Four different mistakes: an unknown permission in a known module, an unknown module, a
  // permission that belongs to `core:window` but is asked of `core`, and a module name with no
  // permission after it.
  for (const char* id : {"core:window:allow-fly", "nowhere:default", "core:allow-set-size", "core:window"}) {
    EXPECT_THROW(salvek::shell::expand_grants(cat, {{{"w"}, {id}}}), std::invalid_argument) << id;
  }
}

struct CheckCase {
  const char* window;
  const char* key;
  bool allowed;
};

// Asks through the lookup itself, so matching is tested apart from the table's contents. An absent
// `plugin:` key such as `plugin:nowhere|thing` is refused, while the last two keys, also absent
// but without that prefix, are let through.
TEST(Permissions, CommandAllowedByWindow) {
  const CheckCase cases[] = {
      {"coaching", "plugin:window|set_size", false},
      {"go-hint", "plugin:window|set_position", false},
      {"main", "plugin:window|set_position", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|start_dragging", false},
      {"main", "plugin:window|start_resize_dragging", false},
      {"ring", "plugin:window|set_size", true},
      {"pause", "plugin:window|start_resize_dragging", true},
      {"checkpoint", "plugin:window|set_size", true},
      {"strict", "plugin:window|set_position", true},
      {"main", "plugin:shell|open", true},
      {"ring", "plugin:shell|open", false},
      {"coaching", "plugin:autostart|is_enabled", false},
      {"main", "plugin:autostart|is_enabled", true},
      {"main", "plugin:autostart|enable", false},
      {"main", "plugin:autostart|disable", false},
      {"main", "plugin:notification|notify", false},
      {"pause", "plugin:notification|notify", false},
      {"main", "plugin:log|log", false},
      {"main", "plugin:shell|execute", false},
      {"main", "plugin:shell|spawn", false},
      {"main", "plugin:window|show", false},
      {"main", "plugin:window|set_fullscreen", false},
      {"go-hint", "plugin:window|scale_factor", true},
      {"coaching", "plugin:event|listen", true},
      {"strict", "plugin:event|emit", true},
      {"pause", "plugin:window|available_monitors", true},
      // Labels and keys compare byte for byte.
      {"widget", "plugin:window|scale_factor", false},
      {"Main", "plugin:shell|open", false},
      {"", "plugin:event|listen", false},
      {"main", "plugin:Shell|open", false},
      {"main", "plugin:shell|open ", false},
      {"main", "plugin:window|", false},
      {"main", "plugin:nowhere|thing", false},
      // The application's own commands need no grant; the dispatcher guards them.
      {"pause", "get_final_pause", true},
      {"ring", "sync_final_focus", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_allowed(c.window, c.key), c.allowed) << c.window << " " << c.key;
  }
}

TEST(Permissions, RemotePagesGetNoShellCommand) {
  const auto& table = command_authority().table;
  // The two lookups below differ in the origin alone. The second finds one grant, which shows that
  // the first comes back empty because of the remote origin and not because of a wrong key or
  // label.
  const CallOrigin remote{GrantContext::Remote, "https://example.org/"};
  EXPECT_TRUE(salvek::shell::find_command_grants(table, "plugin:event|listen", "main", "main", remote).empty());
  EXPECT_EQ(salvek::shell::find_command_grants(table, "plugin:event|listen", "main", "main", CallOrigin{}).size(), 1u);
}

TEST(Permissions, RefusalNamesTheCommandAndWindow) {
  // The text is compared whole, with the command key first and the window label last, so any
  // change of wording has to be made here too.
  EXPECT_EQ(salvek::shell::command_refusal_text("ring", "plugin:shell|open"),
            "plugin:shell|open not allowed on window ring");
}

}  // namespace
