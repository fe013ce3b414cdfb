import { describe, expect, it } from 'vitest';

import { zoneMismatch, zoneOffer } from './zoneHint';
import { findZoneOfPoint, readZoneName } from './zoneLookup';

// A winter and a summer instant: the rule reads standard offsets, so both give the same answers.
const instants = [Date.UTC(2026, 0, 15, 12), Date.UTC(2026, 6, 15, 12)];

describe('zoneMismatch', () => {
  it.each([
    // place, configured zone, the zone offered (undefined: the zone fits; null: far, nothing nearer)
    ['Riyadh in London time', 24.7136, 46.6753, 'Europe/London', 'Asia/Riyadh'],
    ['Riyadh in its own time', 24.7136, 46.6753, 'Asia/Riyadh', undefined],
    ['Madrid, an hour east of its sun', 40.4168, -3.7038, 'Europe/Madrid', undefined],
    ['Ismailia in Cairo time', 30.5938, 32.2699, 'Africa/Cairo', undefined],
    ['Dubai in Cairo time', 25.2, 55.27, 'Africa/Cairo', 'Asia/Dubai'],
    ['Berlin in Dubai time', 52.52, 13.4, 'Asia/Dubai', 'Europe/Berlin'],
    ['Honolulu in Cairo time: no ready city nearer the sun', 21.3, -157.86, 'Africa/Cairo', null],
    ['Kashgar in Shanghai time: no ready city near', 39.47, 75.99, 'Asia/Shanghai', null],
    ['Galicia, far west of its zone with no ready city near', 42.88, -8.54, 'Europe/Madrid', undefined],
    ['Istanbul in Riyadh time: within the usual distance of a zone from the sun', 41.0, 29.0, 'Asia/Riyadh', undefined],
  ])('%s', (_, latitude, longitude, zone, offered) => {
    for (const at of instants) {
      const found = zoneMismatch(latitude, longitude, zone, at);
      if (offered === undefined) expect(found).toBeNull();
      else expect(found?.nearest?.timeZone ?? null).toBe(offered);
    }
  });

  it('says nothing for an unknown zone or unusable coordinates', () => {
    expect(zoneMismatch(24.7, 46.7, 'Mars/Olympus', instants[0])).toBeNull();
    expect(zoneMismatch(Number.NaN, 46.7, 'Europe/London', instants[0])).toBeNull();
  });
});

describe('zoneOffer, with the zone found from the point itself', () => {
  it.each([
    // place, configured zone, the zone offered ('' none, undefined no word at all), whether at sea
    ['Jakarta in Cairo time', -6.2088, 106.8456, 'Africa/Cairo', 'Asia/Jakarta', false],
    [
      'Reykjavik in London time (the same winter clock, not the same summer one)',
      64.1466,
      -21.9426,
      'Europe/London',
      'Atlantic/Reykjavik',
      false,
    ],
    ['Reykjavik in its own time', 64.1466, -21.9426, 'Atlantic/Reykjavik', undefined, false],
    [
      'Vienna in Berlin time: another name, the same clock all year',
      48.2082,
      16.3738,
      'Europe/Berlin',
      undefined,
      false,
    ],
    [
      'Kashgar in Shanghai time: no ready city near, the point still has a zone',
      39.47,
      75.99,
      'Asia/Shanghai',
      'Asia/Urumqi',
      false,
    ],
    ['mid-Atlantic in Cairo time: at sea, no ready city near', 0, -30, 'Africa/Cairo', '', true],
    ['the Indian Ocean in Dubai time: at sea, the longitude an hour from the zone', -20, 80, 'Asia/Dubai', '', true],
  ])('%s', async (_, latitude, longitude, zone, offered, atSea) => {
    const found = await findZoneOfPoint(latitude, longitude);
    for (const at of instants) {
      const offer = zoneOffer(latitude, longitude, zone, at, found);
      if (offered === undefined) expect(offer).toBeNull();
      else expect(offer).toMatchObject({ zone: offered, atSea });
    }
  });

  it('until the zone is known, the ready cities answer', () => {
    expect(zoneOffer(24.7136, 46.6753, 'Europe/London', instants[0], null)).toMatchObject({
      zone: 'Asia/Riyadh',
      atSea: false,
    });
    expect(zoneOffer(30.5938, 32.2699, 'Africa/Cairo', instants[0], null)).toBeNull();
  });

  it('reads the library names: the sea hour zones are the sea, unknown names nothing', () => {
    expect(readZoneName('Etc/GMT+2')).toEqual({ kind: 'sea' });
    expect(readZoneName('Asia/Jakarta')).toEqual({ kind: 'zone', zone: 'Asia/Jakarta' });
    expect(readZoneName('Mars/Olympus')).toBeNull();
    expect(readZoneName(undefined)).toBeNull();
  });
});
