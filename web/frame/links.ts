// The external addresses the pages link to, from the one list the host compiles in as well
// (config/external-links.json). Pages pass these texts unchanged: the host opens only exact matches.
import linkList from '../../config/external-links.json';

export type ExternalLinkName =
  | 'authorProfile'
  | 'makerSite'
  | 'windowsProgramCode'
  | 'macProgramCode'
  | 'mapSite'
  | 'openMeteo'
  | 'geoNames'
  | 'ccBy40'
  | 'feedbackForm'
  | 'socialPage';

const byName = new Map(linkList.links.map((l) => [l.name, l.url] as const));

/** The allowed addresses, in their configured order. */
export const externalLinkAddresses: readonly string[] = Object.freeze(linkList.links.map((l) => l.url));

/** The address of one named link. */
export function externalLink(name: ExternalLinkName): string {
  const url = byName.get(name);
  if (url === undefined) throw new Error(`external link ${name} is not configured`);
  return url;
}

/** Exact, case-sensitive match against the list; the text is not trimmed, decoded or parsed. */
export function isAllowedExternalLink(url: unknown): url is string {
  return typeof url === 'string' && externalLinkAddresses.includes(url);
}
