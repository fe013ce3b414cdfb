// Cost of the prayer-time engine and of the zone queries that the widget windows make on every
// 250 ms tick. Run by hand:  cd web && npx vitest bench --run --dir ../bench engine
import { bench, describe } from "vitest";
import { findMethod } from "../web/prayer/methods";
import {
  prayerTimesForDate,
  prayerTimesTodayAndTomorrow,
} from "../web/prayer/times";
import {
  civilDateInZone,
  isValidTimeZone,
  wallClockInZone,
  zoneOffsetHours,
} from "../web/prayer/tz";

const cairo = { latitude: 30.5938, longitude: 32.2699 };
const oslo = { latitude: 59.91, longitude: 10.75 };
const egyptian = findMethod("egyptian")!.resolve(cairo);
const mwl = findMethod("mwl")!.resolve(oslo);
const start = Date.UTC(2025, 5, 21, 9, 0);
let tick = 0;
const next = () => start + ((tick += 250) % 86_400_000);

describe("solver", () => {
  bench("prayerTimesTodayAndTomorrow, Cairo, egyptian", () => {
    prayerTimesTodayAndTomorrow(next(), cairo, egyptian, "Africa/Cairo");
  });
  bench(
    "prayerTimesTodayAndTomorrow, Oslo in June, mwl (high-latitude rule)",
    () => {
      prayerTimesTodayAndTomorrow(next(), oslo, mwl, "Europe/Oslo");
    },
  );
  bench("prayerTimesForDate, one date", () => {
    prayerTimesForDate(
      { year: 2025, month: 6, day: 21 },
      cairo,
      egyptian,
      "Africa/Cairo",
    );
  });
});

describe("zone queries", () => {
  bench("zoneOffsetHours, same interval as the last query", () => {
    zoneOffsetHours(next(), "Africa/Cairo");
  });
  // Alternating between two years defeats the one-interval cache: a binary search each time.
  bench("zoneOffsetHours, alternating 2016 / 2025", () => {
    zoneOffsetHours(
      (tick++ & 1 ? 1_451_606_400_000 : start) + (tick % 1000),
      "Europe/London",
    );
  });
  bench(
    "zoneOffsetHours, after the listed transitions (POSIX rule, 2045)",
    () => {
      zoneOffsetHours(
        2_366_000_000_000 + ((tick += 250) % 86_400_000),
        "Europe/London",
      );
    },
  );
  bench("civilDateInZone", () => {
    civilDateInZone(next(), "Africa/Cairo");
  });
  bench("wallClockInZone", () => {
    wallClockInZone(next(), "Africa/Cairo");
  });
  bench("isValidTimeZone, lower-case name", () => {
    isValidTimeZone("america/ciudad_juarez");
  });
  bench(
    "for comparison: Intl.DateTimeFormat formatToParts (the engine would have needed this)",
    () => {
      intl.formatToParts(next());
    },
  );
});

const intl = new Intl.DateTimeFormat("en-US", {
  timeZone: "Africa/Cairo",
  hourCycle: "h23",
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
});
