// A configuration whose dhuhr adhan falls at a chosen instant, found with the program's own engine: solar
// noon moves 4 minutes earlier per degree of longitude east, so the longitude is corrected until the
// engine's adhan (a whole minute) is within 45 seconds of the target. Bundled for the end-to-end tests.
import {
  copyOfDefaultConfig,
  type AppConfig,
} from "../../../web/prayer/config/model";
import { dateKeyInZone } from "../../../web/prayer/dates";
import { buildDayPlans, type DayPlan } from "../../../web/prayer/plans";

function dhuhrOf(config: AppConfig, target: number): DayPlan | undefined {
  const day = dateKeyInZone(target, config.timeZone);
  return buildDayPlans(target, config).find(
    (p) => p.prayer === "dhuhr" && p.dateKey === day,
  );
}

export function configWithDhuhrAt(
  target: number,
  fields: Partial<AppConfig> = {},
): { config: AppConfig; plan: DayPlan } {
  const hours = (target % 86_400_000) / 3_600_000;
  let longitude = (12 - hours) * 15;
  const config: AppConfig = {
    ...copyOfDefaultConfig(),
    ...fields,
    latitude: 0,
    timeZone: "Etc/UTC",
    city: "خط الاستواء",
  };
  for (let round = 0; round < 20; round += 1) {
    // The same meridian on the other side of the date line, and a whole-hour zone near the local solar
    // time, so that the target falls around noon of the plan's own date.
    longitude = ((((longitude + 180) % 360) + 360) % 360) - 180;
    const offset = Math.round(longitude / 15);
    config.longitude = longitude;
    config.timeZone =
      offset === 0
        ? "Etc/UTC"
        : `Etc/GMT${offset > 0 ? "-" : "+"}${Math.abs(offset)}`;
    const plan = dhuhrOf(config, target);
    if (!plan) break;
    const error = plan.adhanAt - target;
    if (Math.abs(error) < 45_000) return { config, plan };
    longitude += error / 240_000;
  }
  throw new Error(
    `no longitude puts dhuhr at ${new Date(target).toISOString()}`,
  );
}
