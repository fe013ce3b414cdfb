// How the statistics page writes dates and figures. Dates are formatted from 12:00 UTC of the date key
// in UTC, so neither the computer's zone nor the engine's zone rules can move them.
import { noonUtc } from './model';

function dateFormat(options: Intl.DateTimeFormatOptions): (key: string) => string {
  const format = new Intl.DateTimeFormat('ar-EG', { ...options, timeZone: 'UTC' });
  return (key) => format.format(new Date(noonUtc(key)));
}

/** Weekday, day, month name and year. */
export const formatLongDate = dateFormat({ weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
/** Day and short month name: the ends of the week's range. */
export const formatRangeDate = dateFormat({ day: 'numeric', month: 'short' });
/** Weekday, day and short month name: a row of the grid. */
export const formatDayLabel = dateFormat({ weekday: 'long', day: 'numeric', month: 'short' });
/** The locale's default numeric date. */
export const logDateText = dateFormat({});

const steps = new Intl.NumberFormat('en-US');
const kilometers = new Intl.NumberFormat('ar-EG', { maximumFractionDigits: 2 });

export const formatSteps = (value: number) => steps.format(value);
export const formatKilometers = (value: number) => kilometers.format(value);
