// Opens one of the allowed external addresses in the default browser (main window only).
import { invokeCommand } from './bridge';
import { isAllowedExternalLink } from './links';

/** The page's own refusal of an address not on the list; the host refuses such an address too. */
export const REFUSED_LINK_TEXT = 'argument at position 0 is not an allowed address';

export async function openExternal(url: string): Promise<void> {
  // Checked here as well, so a wrong address never reaches the host.
  if (!isAllowedExternalLink(url)) throw new Error(REFUSED_LINK_TEXT);
  await invokeCommand('plugin:shell|open', { url });
}
