// The celebration layer of the main window: when a day earns its award (or changes between silver and
// gold) while the window is open, the overlay shows for a few seconds. Awards already stored when the
// window opens are never celebrated.
import { useEffect, useRef } from 'react';
import type { PrayerRecordMap } from '../../prayer/records';
import { CELEBRATION_DURATION_MS, dayAwards, newAward, type DayAward } from './awards';
import { buildCelebration, stepAnimations } from './celebration';

export function CelebrationHost({ records }: { records: PrayerRecordMap }) {
  const container = useRef<HTMLDivElement>(null);
  const snapshot = useRef<Map<string, DayAward> | null>(null);
  const closeOpen = useRef<(() => void) | null>(null);

  useEffect(() => {
    const awards = dayAwards(records);
    const previous = snapshot.current;
    snapshot.current = awards;
    if (!previous) return;
    const earned = newAward(previous, awards);
    const holder = container.current;
    if (!earned || !holder) return;
    closeOpen.current?.();
    let timer = 0;
    let stopSteps = () => {};
    const close = () => {
      window.clearTimeout(timer);
      stopSteps();
      overlay.remove();
      if (closeOpen.current === close) closeOpen.current = null;
    };
    const overlay = buildCelebration(earned.award, close);
    holder.append(overlay);
    stopSteps = stepAnimations(overlay);
    timer = window.setTimeout(close, CELEBRATION_DURATION_MS);
    closeOpen.current = close;
  }, [records]);

  useEffect(() => () => closeOpen.current?.(), []);

  return <div ref={container} dir="rtl" className="stitch prayer-celebration-host" />;
}
