// The figures the strict windows show: the prayer screen's counts and the pause strip's time left.

/** Minutes, a colon and two-digit seconds; seconds rounded up, never below 0:00. */
export function formatMinutesSeconds(ms: number): string {
  const s = Number.isFinite(ms) ? Math.max(0, Math.ceil(ms / 1000)) : 0;
  const seconds = s % 60;
  return `${Math.floor(s / 60)}:${seconds < 10 ? '0' : ''}${seconds}`;
}
