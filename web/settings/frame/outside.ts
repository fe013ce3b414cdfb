// Opening an outside address from the settings: in the application the default browser opens it (the
// host checks it against the allow-list again); in a plain browser a new window without an opener.
import { isDesktopApp } from '../../frame/bridge';
import { loadOpenerModule } from '../../frame/loaders';

/** 'blocked' when the plain browser refused the window; rejects when the application could not open it. */
export async function openOutside(url: string): Promise<'opened' | 'blocked'> {
  if (isDesktopApp()) {
    await (await loadOpenerModule()).openExternal(url);
    return 'opened';
  }
  // A window opened blank is one the browser can be seen to refuse; it then loses its opener before
  // it goes to the address.
  const opened = window.open('about:blank', '_blank');
  if (!opened) return 'blocked';
  opened.opener = null;
  opened.location.replace(url);
  return 'opened';
}
