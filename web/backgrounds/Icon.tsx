// Icons of the icon font, by name: the element's text is the icon's name, which the font's ligatures draw as
// the glyph. Only these names are used by the views (a browser test draws each of them); add a name here
// before using it.
export const iconNames = [
  'alarm_on',
  'calendar_month',
  'calendar_today',
  'call_to_action',
  'check',
  'check_circle',
  'close',
  'cloud_download',
  'desktop_windows',
  'directions_walk',
  'do_not_disturb_on',
  'done_all',
  'download',
  'expand_more',
  'explore',
  'file_download',
  'file_upload',
  'folder',
  'graphic_eq',
  'home',
  'hourglass_top',
  'laptop_mac',
  'location_on',
  'logout',
  'mosque',
  'my_location',
  'notifications',
  'notifications_active',
  'psychology',
  'radio_button_unchecked',
  'remove_circle_outline',
  'restart_alt',
  'schedule',
  'search',
  'settings',
  'shield_lock',
  'star',
  'timelapse',
  'trending_up',
  'verified',
  'visibility',
  'volume_up',
  'wb_sunny',
  'workspace_premium',
] as const;

export type IconName = (typeof iconNames)[number];

export function Icon({ name, className }: { name: IconName; className?: string }) {
  return (
    <span
      className={className ? `material-symbols-outlined ${className}` : 'material-symbols-outlined'}
      aria-hidden="true"
    >
      {name}
    </span>
  );
}
