// The nine built-in calculation methods, their Hanafi variants and the default method by country.
import type { Coordinates, MethodParameters } from './times';

export interface CalculationMethod {
  id: string;
  /** English name; shown only where a method has no Arabic name */
  displayName: string;
  /** one-line description of the parameters; not shown */
  summary: string;
  /** a new record on every call, so callers may change what they receive */
  resolve: (coordinates: Coordinates) => MethodParameters;
}

/** A parameter record from the defaults, each given field replacing its default (a field given as undefined stays absent). */
export function defaultMethodParameters(fields: Partial<MethodParameters> = {}): MethodParameters {
  const p: MethodParameters = {
    fajrAngle: 18,
    sunriseAngle: -0.833,
    asrShadowFactor: 1,
    dhuhrOffsetMinutes: 0,
    asrOffsetMinutes: 0,
    manualOffsets: {},
    highLatitudeRule: 'none',
  };
  for (const key of Object.keys(fields) as (keyof MethodParameters)[]) {
    if (fields[key] === undefined) delete p[key];
    else (p as unknown as Record<string, unknown>)[key] = fields[key];
  }
  if (p.manualOffsets) p.manualOffsets = { ...p.manualOffsets };
  return p;
}

function builtIn(
  id: string,
  displayName: string,
  summary: string,
  fields: Partial<MethodParameters>,
): CalculationMethod {
  return { id, displayName, summary, resolve: () => defaultMethodParameters(fields) };
}

export const calculationMethods: readonly CalculationMethod[] = Object.freeze([
  builtIn(
    'diyanet',
    'Diyanet Isleri (Turkiye)',
    'Fajr 18 deg, Isha 17 deg, horizon -1.9 deg, +5 min Dhuhr, +4 min Asr.',
    {
      fajrAngle: 18,
      ishaAngle: 17,
      sunriseAngle: -1.9,
      dhuhrOffsetMinutes: 5,
      asrOffsetMinutes: 4,
    },
  ),
  builtIn('mwl', 'Muslim World League', 'Fajr 18 deg, Isha 17 deg. Global default.', {
    fajrAngle: 18,
    ishaAngle: 17,
    highLatitudeRule: 'angleBased',
  }),
  builtIn('isna', 'Islamic Society of North America', 'Fajr 15 deg, Isha 15 deg. North America.', {
    fajrAngle: 15,
    ishaAngle: 15,
    highLatitudeRule: 'angleBased',
  }),
  builtIn('ummalqura', 'Umm al-Qura (Makkah)', 'Fajr 18.5 deg, Isha = Maghrib + 90 min.', {
    fajrAngle: 18.5,
    ishaFixedMinutes: 90,
  }),
  builtIn('egyptian', 'Egyptian General Authority of Survey', 'Fajr 19.5 deg, Isha 17.5 deg.', {
    fajrAngle: 19.5,
    ishaAngle: 17.5,
    highLatitudeRule: 'angleBased',
  }),
  builtIn('karachi', 'University of Islamic Sciences, Karachi', 'Fajr 18 deg, Isha 18 deg.', {
    fajrAngle: 18,
    ishaAngle: 18,
    highLatitudeRule: 'angleBased',
  }),
  builtIn('jakim', 'JAKIM (Malaysia)', 'Fajr 17.5 deg, Isha 18 deg, JAKIM ihtiyati. Matches e-Solat.', {
    fajrAngle: 17.5,
    ishaAngle: 18,
    dhuhrOffsetMinutes: 3,
    asrOffsetMinutes: 2,
    manualOffsets: { maghrib: 2, isha: 2 },
    highLatitudeRule: 'angleBased',
  }),
  builtIn('kemenag', 'Kemenag (Indonesia)', 'Fajr 20 deg, Isha 18 deg, Kemenag ihtiyati.', {
    fajrAngle: 20,
    ishaAngle: 18,
    dhuhrOffsetMinutes: 3,
    asrOffsetMinutes: 2,
    manualOffsets: { fajr: 2, maghrib: 3, isha: 2 },
    highLatitudeRule: 'angleBased',
  }),
  builtIn('moonsighting', 'Moonsighting Committee Worldwide', 'Fajr 18 deg, Isha 18 deg (seasonal approximation).', {
    fajrAngle: 18,
    ishaAngle: 18,
    highLatitudeRule: 'angleBased',
  }),
]);

/** The variant with Asr at a shadow of twice the object's height. */
export function hanafiVariant(method: CalculationMethod): CalculationMethod {
  return {
    id: `${method.id}.hanafi`,
    displayName: `${method.displayName} (Hanafi)`,
    summary: `${method.summary} Hanafi Asr (shadow x2).`,
    resolve: (coordinates) => ({ ...method.resolve(coordinates), asrShadowFactor: 2 }),
  };
}

/** A method that hands back the supplied record. */
export function manualMethod(parameters: MethodParameters): CalculationMethod {
  return {
    id: 'manual',
    displayName: 'Manual',
    summary: 'User-supplied angles, shadow factor, and offsets.',
    resolve: () => parameters,
  };
}

/** The built-in method with exactly this id (case counts); variant ids and "manual" are not found. */
export function findMethod(id: string): CalculationMethod | undefined {
  return calculationMethods.find((m) => m.id === id);
}

export function resolveMethod(id: string, hanafi: boolean, manual?: MethodParameters): CalculationMethod | undefined {
  const method = id === 'manual' ? (manual ? manualMethod(manual) : undefined) : findMethod(id);
  if (!method) return undefined;
  return hanafi === true ? hanafiVariant(method) : method;
}

const countryMethods: Readonly<Record<string, string>> = Object.freeze({
  TR: 'diyanet',
  US: 'isna',
  CA: 'isna',
  SA: 'ummalqura',
  EG: 'egyptian',
  PK: 'karachi',
  IN: 'karachi',
  BD: 'karachi',
  AF: 'karachi',
  MY: 'jakim',
  ID: 'kemenag',
  GB: 'mwl',
  IE: 'mwl',
  NO: 'mwl',
  SE: 'mwl',
  FI: 'mwl',
  DK: 'mwl',
  IS: 'mwl',
});

/** The default method id for an ISO 3166-1 two-letter code; "mwl" where the table has none. */
export function methodForCountry(code?: string | null): string {
  if (typeof code !== 'string' || code === '') return 'mwl';
  const upper = code.toUpperCase();
  return Object.prototype.hasOwnProperty.call(countryMethods, upper) ? countryMethods[upper] : 'mwl';
}
