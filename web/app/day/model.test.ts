import { describe, expect, it } from 'vitest';
import type { DayPlan } from '../../prayer/plans';
import { activeJourneyStage, gapChips, journeyStageStarts, timelinePieces, timelineSignature } from './model';

const DAY = Date.UTC(2026, 5, 10); // 2026-06-10 00:00 UTC
const at = (minute: number) => DAY + minute * 60_000;

// A plan on 2026-06-10 (or `dateKey`) in UTC, its instants given as minutes from that date's midnight.
function plan(prayer: DayPlan['prayer'], windDown: number, adhan: number, available: number, dateKey = '2026-06-10') {
  return {
    key: `${dateKey}:${prayer}`,
    dateKey,
    prayer,
    windDownAt: at(windDown),
    stopWorkAt: at(windDown + 5),
    leaveHomeAt: at(adhan - 3),
    arriveAt: at(adhan),
    adhanAt: at(adhan),
    estimatedIqamahAt: at(adhan + 15),
    latestStopWorkAt: at(adhan + 10),
    latestLeaveHomeAt: at(adhan + 12),
    availableAgainAt: at(available),
    mosque: { id: 'm', name: 'م', prepare: 2, travel: 3, returnMinutes: 3, congregation: 15, iqamah: {} },
  } as unknown as DayPlan;
}

describe('journey stages', () => {
  const p = plan('dhuhr', 700, 720, 756);

  it('starts at wind-down, stop work, adhan, iqamah and the return', () => {
    expect(journeyStageStarts(p)).toEqual([at(700), at(705), at(720), at(735), at(753)]);
  });

  it.each([
    [699, -1], // before the wind-down no stage is under way
    [700, 0],
    [704, 0],
    [705, 1],
    [720, 2],
    [735, 3],
    [753, 4],
    [755, 4],
    [756, -1], // available again
  ])('minute %d is stage %d', (minute, stage) => {
    expect(activeJourneyStage(p, at(minute))).toBe(stage);
  });
});

describe('the 24-hour bar', () => {
  const span = (pieces: ReturnType<typeof timelinePieces>) =>
    pieces.map((piece) => [piece.start, piece.end, piece.plan?.prayer ?? 'free']);

  it('a fajr journey begun the day before starts at 00:00, an isha returning after midnight runs to 24:00', () => {
    const fajr = plan('fajr', -20, 10, 50);
    const isha = plan('isha', 1400, 1420, 1460);
    expect(span(timelinePieces([fajr, isha], 'UTC'))).toEqual([
      [0, 50, 'fajr'],
      [50, 1400, 'free'],
      [1400, 1440, 'isha'],
    ]);
  });

  it('overlapping journeys never overlap and a piece without width is left out', () => {
    const maghrib = plan('maghrib', 1100, 1120, 1160);
    const isha = plan('isha', 1150, 1170, 1155); // ends before the earlier one did
    const late = plan('isha', 1160, 1180, 1200);
    expect(span(timelinePieces([maghrib, isha, late], 'UTC'))).toEqual([
      [0, 1100, 'free'],
      [1100, 1160, 'maghrib'],
      [1160, 1200, 'isha'],
      [1200, 1440, 'free'],
    ]);
  });

  it('follows the configured zone', () => {
    // 03:00 UTC is 06:00 in a zone three hours ahead.
    const fajr = plan('fajr', 180, 200, 240);
    expect(span(timelinePieces([fajr], 'Etc/GMT-3'))[0]).toEqual([0, 360, 'free']);
  });

  it('the signature changes with the time format and the journeys', () => {
    const p = plan('asr', 900, 920, 960);
    const base = timelineSignature([p], '12h');
    expect(timelineSignature([p], '24h')).not.toBe(base);
    expect(timelineSignature([plan('asr', 901, 920, 960)], '12h')).not.toBe(base);
    expect(timelineSignature([p], '12h')).toBe(base);
  });
});

describe('free time between journeys', () => {
  const today = [plan('fajr', 200, 220, 256), plan('dhuhr', 700, 720, 756), plan('isha', 1300, 1320, 1356)];
  const tomorrowFajr = plan('fajr', 1640, 1660, 1696, '2026-06-11');

  it('measures to the next journey and, last, to tomorrow’s fajr', () => {
    const chips = gapChips(today, [...today, tomorrowFajr]);
    expect(chips.map((c) => [c.from.prayer, c.to.key, c.minutes])).toEqual([
      ['fajr', '2026-06-10:dhuhr', 444],
      ['dhuhr', '2026-06-10:isha', 544],
      ['isha', '2026-06-11:fajr', 284],
    ]);
  });

  it('has no last chip without tomorrow’s fajr, and a negative gap reads as zero', () => {
    const overlapping = [plan('maghrib', 1100, 1120, 1200), plan('isha', 1150, 1170, 1250)];
    const chips = gapChips(overlapping, overlapping);
    expect(chips.map((c) => c.minutes)).toEqual([0]);
  });
});
