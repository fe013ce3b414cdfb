// Coordinates pasted from a web map: "latitude, longitude" as two decimal numbers, also written with
// Arabic-Indic digits, the Arabic decimal separator or the Arabic comma.
import { westernDigits } from '../../frame/digits';

export interface PastedCoordinates {
  latitude: number;
  longitude: number;
}

const number = '([+-]?(?:[0-9]+(?:\\.[0-9]+)?|\\.[0-9]+))';
const pair = new RegExp(`^${number}(?:\\s*[,،;]\\s*|\\s+)${number}$`);

/** The two numbers of a pasted text, or null when it is not exactly a valid pair. */
export function parsePastedCoordinates(text: string): PastedCoordinates | null {
  const plain = westernDigits(text.normalize('NFKC').trim())
    .replace(/٫/g, '.')
    .replace(/\u2212/g, '-');
  const match = pair.exec(plain);
  if (!match) return null;
  const latitude = Number(match[1]);
  const longitude = Number(match[2]);
  if (!(Math.abs(latitude) <= 89) || !(Math.abs(longitude) <= 180)) return null;
  return { latitude, longitude };
}
