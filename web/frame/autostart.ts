// Whether start at login is registered (main window only). The registration itself changes only
// through the application's own command.
import { invokeCommand } from './bridge';

export async function isStartAtLoginEnabled(): Promise<boolean> {
  const value = await invokeCommand('plugin:autostart|is_enabled');
  if (typeof value !== 'boolean') throw new Error('unexpected reply to plugin:autostart|is_enabled');
  return value;
}
