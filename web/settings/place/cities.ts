// The ready cities, offered without network, and the Arabic text folding used to match them and to
// recognise the same place twice in search results.
import { methodForCountry } from '../../prayer/methods';

export interface BuiltInCity {
  city: string;
  /** The city, " — " and its governorate (Egypt) or its country (abroad). */
  label: string;
  group: string;
  latitude: number;
  longitude: number;
  timeZone: string;
  countryCode: string;
  method: string;
}

export const EGYPT_GROUP = 'مصر';
export const ABROAD_GROUP = 'مدن خارج مصر';
export const LABEL_SEPARATOR = ' — ';

type Row = [city: string, area: string, latitude: number, longitude: number, timeZone: string, countryCode: string];

const rows: readonly Row[] = [
  ['الإسماعيلية', 'الإسماعيلية', 30.5938, 32.2699, 'Africa/Cairo', 'EG'],
  ['القاهرة', 'القاهرة', 30.063, 31.25, 'Africa/Cairo', 'EG'],
  ['الإسكندرية', 'الإسكندرية', 31.202, 29.916, 'Africa/Cairo', 'EG'],
  ['الجيزة', 'الجيزة', 30.009, 31.209, 'Africa/Cairo', 'EG'],
  ['شبرا الخيمة', 'القليوبية', 30.125, 31.251, 'Africa/Cairo', 'EG'],
  ['بورسعيد', 'بورسعيد', 31.265, 32.302, 'Africa/Cairo', 'EG'],
  ['السويس', 'السويس', 29.974, 32.526, 'Africa/Cairo', 'EG'],
  ['المنصورة', 'الدقهلية', 31.036, 31.381, 'Africa/Cairo', 'EG'],
  ['المحلة الكبرى', 'الغربية', 30.971, 31.167, 'Africa/Cairo', 'EG'],
  ['طنطا', 'الغربية', 30.788, 31.002, 'Africa/Cairo', 'EG'],
  ['أسيوط', 'أسيوط', 27.181, 31.184, 'Africa/Cairo', 'EG'],
  ['الفيوم', 'الفيوم', 29.31, 30.842, 'Africa/Cairo', 'EG'],
  ['بنها', 'القليوبية', 30.45977, 31.1842, 'Africa/Cairo', 'EG'],
  ['دمنهور', 'البحيرة', 31.03408, 30.46823, 'Africa/Cairo', 'EG'],
  ['دمياط', 'دمياط', 31.41648, 31.81332, 'Africa/Cairo', 'EG'],
  ['كفر الشيخ', 'كفر الشيخ', 31.11174, 30.93991, 'Africa/Cairo', 'EG'],
  ['الزقازيق', 'الشرقية', 30.58768, 31.502, 'Africa/Cairo', 'EG'],
  ['شبين الكوم', 'المنوفية', 30.55258, 31.00904, 'Africa/Cairo', 'EG'],
  ['العريش', 'شمال سيناء', 31.13159, 33.79844, 'Africa/Cairo', 'EG'],
  ['الطور', 'جنوب سيناء', 28.24168, 33.6222, 'Africa/Cairo', 'EG'],
  ['الغردقة', 'البحر الأحمر', 27.25738, 33.81291, 'Africa/Cairo', 'EG'],
  ['الخارجة', 'الوادي الجديد', 25.45101, 30.54653, 'Africa/Cairo', 'EG'],
  ['مرسى مطروح', 'مطروح', 31.3529, 27.23725, 'Africa/Cairo', 'EG'],
  ['بني سويف', 'بني سويف', 29.07441, 31.09785, 'Africa/Cairo', 'EG'],
  ['المنيا', 'المنيا', 28.09193, 30.75813, 'Africa/Cairo', 'EG'],
  ['سوهاج', 'سوهاج', 26.55695, 31.69478, 'Africa/Cairo', 'EG'],
  ['قنا', 'قنا', 26.16418, 32.72671, 'Africa/Cairo', 'EG'],
  ['الأقصر', 'الأقصر', 25.69893, 32.6421, 'Africa/Cairo', 'EG'],
  ['أسوان', 'أسوان', 24.09082, 32.89942, 'Africa/Cairo', 'EG'],
  ['دبي', 'الإمارات العربية المتحدة', 25.07725, 55.30927, 'Asia/Dubai', 'AE'],
  ['أبوظبي', 'الإمارات العربية المتحدة', 24.45118, 54.39696, 'Asia/Dubai', 'AE'],
  ['الرياض', 'المملكة العربية السعودية', 24.68773, 46.72185, 'Asia/Riyadh', 'SA'],
  ['جدة', 'المملكة العربية السعودية', 21.49012, 39.18624, 'Asia/Riyadh', 'SA'],
  ['مكة المكرمة', 'المملكة العربية السعودية', 21.42664, 39.82563, 'Asia/Riyadh', 'SA'],
  ['المدينة المنورة', 'المملكة العربية السعودية', 24.46861, 39.61417, 'Asia/Riyadh', 'SA'],
  ['برلين', 'ألمانيا', 52.52437, 13.41053, 'Europe/Berlin', 'DE'],
  ['لندن', 'المملكة المتحدة', 51.50853, -0.12574, 'Europe/London', 'GB'],
  ['إسطنبول', 'تركيا', 41.01384, 28.94966, 'Europe/Istanbul', 'TR'],
  ['شنغهاي', 'الصين', 31.22222, 121.45806, 'Asia/Shanghai', 'CN'],
  ['بكين', 'الصين', 39.9075, 116.39723, 'Asia/Shanghai', 'CN'],
];

/** The 40 ready cities; an entry's index is its option value in the ready-cities select. */
export const builtInCities: readonly BuiltInCity[] = Object.freeze(
  rows.map(([city, area, latitude, longitude, timeZone, countryCode]) =>
    Object.freeze({
      city,
      label: city + LABEL_SEPARATOR + area,
      group: countryCode === 'EG' ? EGYPT_GROUP : ABROAD_GROUP,
      latitude,
      longitude,
      timeZone,
      countryCode,
      method: methodForCountry(countryCode),
    }),
  ),
);

const marks = /[\u064B-\u065F\u0670\u0640]/g;
const folds: Readonly<Record<string, string>> = { أ: 'ا', إ: 'ا', آ: 'ا', ٱ: 'ا', ى: 'ي', ة: 'ه' };

/**
 * Folds Arabic spelling variants for matching: vowel marks and tatweel removed, hamza forms of alef
 * to a bare alef, alef maqsura to ya, ta marbuta to ha; lower case, trimmed, inner white space single.
 */
export function normalizeSearchText(text: string): string {
  return text
    .normalize('NFKD')
    .replace(marks, '')
    .replace(/[أإآٱىة]/g, (letter) => folds[letter])
    .toLocaleLowerCase()
    .trim()
    .replace(/\s+/g, ' ');
}

const searchTexts = builtInCities.map((entry) => normalizeSearchText(`${entry.label} ${entry.group} ${entry.city}`));

export interface CityMatch {
  index: number;
  city: BuiltInCity;
}

/** The ready cities whose name, area or group contain every word of the query, in list order. */
export function searchBuiltInCities(query: string): CityMatch[] {
  const words = normalizeSearchText(query)
    .split(' ')
    .filter((word) => word !== '');
  const found: CityMatch[] = [];
  builtInCities.forEach((city, index) => {
    if (words.every((word) => searchTexts[index].includes(word))) found.push({ index, city });
  });
  return found;
}
