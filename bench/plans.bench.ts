// Cost of the plan rebuild that the widget windows run on every 250 ms tick, and of the pieces
// around it. Run by hand:  cd web && npx vitest bench --run --dir ../bench
import { bench, describe } from "vitest";
import {
  copyOfDefaultConfig,
  validateConfig,
  type AppConfig,
} from "../web/prayer/config";
import {
  buildDayPlans,
  clearPlanCache,
  plansForDateKey,
} from "../web/prayer/plans";
import { planPhase } from "../web/prayer/phases";
import { formatTimeOfDay } from "../web/prayer/texts";
import { addDaysToDateKey } from "../web/prayer/dates";

const stored = JSON.stringify(copyOfDefaultConfig());
const config = validateConfig(JSON.parse(stored)) as AppConfig;
const start = Date.UTC(2025, 5, 21, 9, 0);
let tick = 0;

describe("plans per tick", () => {
  bench("buildDayPlans, cached (same configuration and date)", () => {
    tick += 250;
    buildDayPlans(start + (tick % 3_600_000), config);
  });

  bench("buildDayPlans, cold (cache cleared each call)", () => {
    clearPlanCache();
    buildDayPlans(start, config);
  });

  bench(
    "widget tick: parse + validate stored text, plans, phase of the current plan",
    () => {
      tick += 250;
      const now = start + (tick % 3_600_000);
      const c = validateConfig(JSON.parse(stored));
      if (!c) return;
      const plans = buildDayPlans(now, c);
      const current =
        plans.find((p) => p.windDownAt <= now && now < p.adhanAt) ?? plans[0];
      planPhase(current, now);
    },
  );

  bench("formatTimeOfDay", () => {
    tick += 60_000;
    formatTimeOfDay(start + tick, config);
  });
});

describe("calendar export", () => {
  bench("plansForDateKey over 90 days, cold", () => {
    clearPlanCache();
    let key = "2025-06-01";
    for (let i = 0; i < 90; i += 1) {
      plansForDateKey(key, config);
      key = addDaysToDateKey(key, 1);
    }
  });
});
