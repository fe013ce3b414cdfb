// A place and day where one prayer's screen still holds the desktop while the next prayer's wind-down and
// stop-work fall due: Reykjavik on 21 December (Muslim World League, the default journey), found with the
// program's own engine. Bundled for the end-to-end tests.
import {
  copyOfDefaultConfig,
  type AppConfig,
} from "../../../web/prayer/config/model";
import { buildDayPlans, type DayPlan } from "../../../web/prayer/plans";

export function reykjavikInDecember(): {
  config: AppConfig;
  dhuhr: DayPlan;
  asr: DayPlan;
} {
  const config: AppConfig = {
    ...copyOfDefaultConfig(),
    city: "ريكيافيك",
    latitude: 64.1466,
    longitude: -21.9426,
    timeZone: "Atlantic/Reykjavik",
    method: "mwl",
  };
  const plans = buildDayPlans(
    Date.parse("2026-12-21T12:00:00Z"),
    config,
  ).filter((p) => p.dateKey === "2026-12-21");
  const of = (prayer: string) => {
    const plan = plans.find((p) => p.prayer === prayer);
    if (!plan) throw new Error(`no ${prayer} on 2026-12-21`);
    return plan;
  };
  return { config, dhuhr: of("dhuhr"), asr: of("asr") };
}
