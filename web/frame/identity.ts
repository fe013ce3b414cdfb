// The page's copy of the application identity, from the same file the host is built from.
import identity from '../../config/identity.json';

export const appName: string = identity.name;
export const appVersion: string = identity.version;
// Domain part of the unique ids of exported calendar events.
export const appIdentifier: string = identity.identifier;
