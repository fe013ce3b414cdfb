// The page's copy of the application identity, from the same file the host is built from.
import identity from '../../config/identity.json';

export const appVersion: string = identity.version;
// The program's name as the user reads it.
export const arabicName: string = identity.arabicName;
