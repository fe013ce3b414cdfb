/*
 * Builds the permission catalogue from a static table of modules and holds the fixed table of what
 * each window is granted. Each module row becomes a manifest with an allow and a deny permission
 * for each command, plus a default set copied from the row's own member list. The grants refer to
 * those permissions by text alone, as module key, colon and permission name, so a renamed key or
 * command has to be changed in the default members and the grants too. Neither function here
 * checks that a name it passes on exists.
 */
#include "config/permissions.h"
#include "commands/window_labels.h"

#include <string>

namespace salvek::config {
namespace {

using shell::ModuleManifest;
using shell::Permission;
using shell::PermissionCatalogue;
using shell::PermissionSet;

// One row of the module table. It holds bare pointers, which is enough because the rows are
// written with string literals that live as long as the program.
struct ModuleSpec {
  // The part of a grant before its last colon: "core:window" in "core:window:allow-set-size".
  const char* key;
  // Written with underscores, as in "is_enabled". An empty list, as for "core", gives a module
  // with no permissions of its own, only a default set.
  std::vector<const char*> commands;
  // Written in the finished, hyphenated form. A member is either a permission of the same module,
  // as "allow-open", or, in the "core" row, the default set of another module, as
  // "core:path:default".
  std::vector<const char*> default_members;  // in declared order
};

// Commands of each module. The default members are written out rather than derived from the command
// list, so that a command missing from one of the two lists shows up as an unknown member.
const std::vector<ModuleSpec>& module_specs() {
  // Built once, on the first call. A command left out of the default members still gets its two
  // permissions, but a window then needs a grant that names it: "set_position" of core:window is
  // granted that way to four windows. The reverse matters as well: the default set of autostart
  // includes enabling and disabling, so the main window's grant names allow-is-enabled alone. A
  // member added to a default list that "core" refers to widens core:default, which all the
  // windows hold.
  static const std::vector<ModuleSpec> specs = {
      {"autostart", {"enable", "disable", "is_enabled"}, {"allow-enable", "allow-disable", "allow-is-enabled"}},
      {"core",
       {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
        "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}},
      {"core:app",
       {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
        "supports_multiple_windows", "default_window_icon", "app_show", "app_hide", "set_app_theme",
        "set_dock_visibility", "fetch_data_store_identifiers", "remove_data_store"},
       {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
        "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
      {"core:event",
       {"listen", "unlisten", "emit", "emit_to"},
       {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:image",
       {"new", "from_bytes", "from_path", "rgba", "size"},
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
      {"core:menu",
       {"new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "create_default",
        "set_as_app_menu",
        "set_as_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "set_accelerator",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp",
        "is_checked",
        "set_checked",
        "set_icon"},
       {"allow-new",
        "allow-append",
        "allow-prepend",
        "allow-insert",
        "allow-remove",
        "allow-remove-at",
        "allow-items",
        "allow-get",
        "allow-popup",
        "allow-create-default",
        "allow-set-as-app-menu",
        "allow-set-as-window-menu",
        "allow-text",
        "allow-set-text",
        "allow-is-enabled",
        "allow-set-enabled",
        "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp",
        "allow-set-as-help-menu-for-nsapp",
        "allow-is-checked",
        "allow-set-checked",
        "allow-set-icon"}},
      {"core:path",
       {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"},
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
        "allow-basename", "allow-is-absolute"}},
      {"core:resources", {"close"}, {"allow-close"}},
      {"core:tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"},
       {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
        "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
        "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}},
      {"core:webview",
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools", "create_webview",
        "create_webview_window", "set_webview_position", "set_webview_size", "set_webview_focus", "set_webview_zoom",
        "webview_show", "webview_hide", "webview_close", "reparent", "print", "clear_all_browsing_data",
        "set_webview_background_color", "set_webview_auto_resize"},
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
      {"core:window",
       {// queries (the default set)
        "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
        "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_maximizable",
        "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
        "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top", "activity_name",
        "scene_identifier", "internal_toggle_maximize",
        // placement that the movable widgets are granted
        "set_position", "set_size", "start_dragging", "start_resize_dragging",
        // everything else, granted to no window
        "create", "center", "request_user_attention", "set_enabled", "set_resizable", "set_maximizable",
        "set_minimizable", "set_closable", "set_title", "maximize", "unmaximize", "toggle_maximize", "minimize",
        "unminimize", "show", "hide", "close", "destroy", "set_decorations", "set_shadow", "set_effects",
        "set_always_on_top", "set_always_on_bottom", "set_visible_on_all_workspaces", "set_content_protected",
        "set_min_size", "set_max_size", "set_size_constraints", "set_fullscreen", "set_simple_fullscreen", "set_focus",
        "set_focusable", "set_skip_taskbar", "set_cursor_grab", "set_cursor_visible", "set_cursor_icon",
        "set_cursor_position", "set_ignore_cursor_events", "set_icon", "set_progress_bar", "set_badge_count",
        "set_badge_label", "set_overlay_icon", "set_title_bar_style", "set_theme", "set_background_color"},
       {"allow-get-all-windows",    "allow-scale-factor",
        "allow-inner-position",     "allow-outer-position",
        "allow-inner-size",         "allow-outer-size",
        "allow-is-fullscreen",      "allow-is-minimized",
        "allow-is-maximized",       "allow-is-focused",
        "allow-is-decorated",       "allow-is-resizable",
        "allow-is-maximizable",     "allow-is-minimizable",
        "allow-is-closable",        "allow-is-visible",
        "allow-is-enabled",         "allow-title",
        "allow-current-monitor",    "allow-primary-monitor",
        "allow-monitor-from-point", "allow-available-monitors",
        "allow-cursor-position",    "allow-theme",
        "allow-is-always-on-top",   "allow-activity-name",
        "allow-scene-identifier",   "allow-internal-toggle-maximize"}},
      {"log", {"log"}, {"allow-log"}},
      {"notification",
       {"is_permission_granted", "request_permission", "notify", "register_action_types", "register_listener", "cancel",
        "get_pending", "remove_active", "get_active", "check_permissions", "show", "batch", "list_channels",
        "delete_channel", "create_channel", "permission_state"},
       {"allow-is-permission-granted", "allow-request-permission", "allow-notify", "allow-register-action-types",
        "allow-register-listener", "allow-cancel", "allow-get-pending", "allow-remove-active", "allow-get-active",
        "allow-check-permissions", "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel",
        "allow-create-channel", "allow-permission-state"}},
      {"shell", {"open", "execute", "spawn", "kill", "stdin_write"}, {"allow-open"}},
  };
  return specs;
}

// Makes the tail of a permission name by replacing each underscore in a copy of the command:
// "is_enabled" becomes "is-enabled", which gives allow-is-enabled and deny-is-enabled. All other
// characters stay as they are. The pointer must not be null, since a std::string is built from it.
std::string hyphenated(const char* command) {
  std::string out = command;
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

}  // namespace

// Builds a new catalogue on each call and returns it by value, so a caller that needs it often
// should keep the result. Only the table behind it is shared.
PermissionCatalogue build_permission_catalogue() {
  PermissionCatalogue catalogue;
  for (const ModuleSpec& spec : module_specs()) {
    ModuleManifest manifest;
    for (const char* command : spec.commands) {
      const std::string tail = hyphenated(command);
      // Only the identifier is hyphenated; the command inside keeps its underscores. For
      // "set_size" this gives allow-set-size with "set_size" in the first list, and the next line
      // gives deny-set-size with it in the second.
      Permission allow{"allow-" + tail, {command}, {}};
      Permission deny{"deny-" + tail, {}, {command}};
      // Passing the identifier and the moved permission in one call works because std::move is
      // only a cast and the map entry builds its key before its value. A command listed twice in a
      // row of the table adds nothing, as emplace keeps the first entry.
      manifest.permissions.emplace(allow.identifier, std::move(allow));
      manifest.permissions.emplace(deny.identifier, std::move(deny));
    }
    // The members are copied as written and not looked up among the permissions just made. For
    // "core" they could not be found there, because they name other modules.
    PermissionSet set{"default", "", {}};
    for (const char* member : spec.default_members) set.members.emplace_back(member);
    manifest.default_set = std::move(set);
    // Keys must be unique in the table: emplace would drop a second manifest under the same key
    // without an error.
    catalogue.modules.emplace(spec.key, std::move(manifest));
  }
  return catalogue;
}

// Each row pairs a list of windows with the permissions given to all of them, and a window may
// stand in several rows: main is in the first two, strict in the first and the last. The coaching
// and go-hint windows are in the first row only, so they hold core:default and nothing more. In
// "core:window:allow-set-size" the module is core:window and the permission allow-set-size, made
// from the command set_size.
const std::vector<shell::WindowGrant>& window_permission_grants() {
  static const std::vector<shell::WindowGrant> grants = {
      // Every page listens to and emits events and reads its window's and the monitors' geometry.
      {{labels::kMain, labels::kStrict, labels::kRing, labels::kCheckpoint, labels::kCoaching, labels::kGoHint,
        labels::kPause},
       {"core:default"}},
      // The main page reads the start-at-login state and opens the allowed external links.
      {{labels::kMain}, {"autostart:allow-is-enabled", "shell:allow-open"}},
      // The four movable widgets restore, follow and let the user drag and resize their own windows.
      {{labels::kStrict, labels::kRing, labels::kCheckpoint, labels::kPause},
       {"core:window:allow-set-position", "core:window:allow-set-size", "core:window:allow-start-dragging",
        "core:window:allow-start-resize-dragging"}},
  };
  return grants;
}

}  // namespace salvek::config
