// The reminder schedule's fixture: Ismailia with two mosques, on 15 January 2025 at 10:00 local time
// (08:00 UTC).
import { type AppConfig, copyOfDefaultConfig } from '../config/model';
import { validateConfig } from '../config/validate';

export const fixture: AppConfig = (() => {
  const base = copyOfDefaultConfig();
  const value = validateConfig({
    ...base,
    useCustomMosques: true,
    lead: 10,
    early: 2,
    mosques: [
      { ...base.mosques[0], id: 'near', name: 'مسجد النور' },
      { ...base.mosques[0], id: 'far', name: 'مسجد الرحمة', travel: 12, prepare: 4 },
    ],
    mosqueByPrayer: { fajr: 'near', dhuhr: 'far', asr: 'near', maghrib: 'near', isha: 'far' },
  });
  if (!value) throw new Error('fixture refused');
  return value;
})();
export const NOW = Date.UTC(2025, 0, 15, 8, 0);
