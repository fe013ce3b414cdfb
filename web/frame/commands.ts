// The application's commands as the pages call them: one name per line, checked against the host's
// own list by the native tests. Shell commands ("plugin:<module>|<command>") are not listed here.

export const commandNames = Object.freeze([
  'quit_app',
  'show_main',
  'hide_main',
  'check_storage',
  'keep_stored_value',
  'keep_stored_change',
  'restore_stored_values',
  'show_widget',
  'hide_widget',
  'set_go_hint',
  'toggle_widget',
  'startup_status',
  'end_focus_mode',
  'get_final_pause',
  'sync_final_focus',
  'hide_final_pause',
  'start_focus_mode',
  'return_final_pause',
  'show_strict_widget',
  'hide_strict_widget',
  'set_reminder_widget',
  'set_ring_checkpoint',
  'set_coaching_bubble',
  'sync_startup_setting',
  'save_prayer_calendar',
  'sync_runtime_schedule_command',
] as const);

export type CommandName = (typeof commandNames)[number];

/** A shell command: "plugin:<module>|<command>". */
export type ShellCommandName = `plugin:${string}|${string}`;

/** Anything `invokeCommand` may be given. */
export type HostCommandName = CommandName | ShellCommandName;
