// The platform this build runs on, as the user-visible texts name it ("نسخة <name>"). Every text that
// names the desktop platform takes it from here.
export const platformName = 'لينكس';
// The same name in the few texts written in English (errors the page shows as they are).
export const platformNameLatin = 'Linux';
