// A configuration whose dhuhr adhan falls at a chosen instant, found with the program's own engine: solar
// noon moves 4 minutes earlier per degree of longitude east, so the longitude is corrected until the
// engine's adhan is within 20 seconds of the target. Bundled for the end-to-end tests.
import {
  copyOfDefaultConfig,
  type AppConfig,
} from "../../../web/prayer/config/model";
import { dateKeyInZone } from "../../../web/prayer/dates";
import { buildDayPlans, type DayPlan } from "../../../web/prayer/plans";

const ZONE = "Etc/UTC";

function dhuhrOf(config: AppConfig, target: number): DayPlan | undefined {
  const day = dateKeyInZone(target, ZONE);
  return buildDayPlans(target, config).find(
    (p) => p.prayer === "dhuhr" && p.dateKey === day,
  );
}

export function configWithDhuhrAt(
  target: number,
  fields: Partial<AppConfig> = {},
): { config: AppConfig; plan: DayPlan } {
  const hours = (target % 86_400_000) / 3_600_000;
  let longitude = (((12 - hours) * 15 + 540) % 360) - 180;
  const config: AppConfig = {
    ...copyOfDefaultConfig(),
    ...fields,
    latitude: 0,
    timeZone: ZONE,
    city: "خط الاستواء",
  };
  for (let round = 0; round < 20; round += 1) {
    config.longitude = Math.max(-180, Math.min(180, longitude));
    const plan = dhuhrOf(config, target);
    if (!plan) break;
    const error = plan.adhanAt - target;
    if (Math.abs(error) < 20_000) return { config, plan };
    longitude += error / 240_000;
  }
  throw new Error(
    `no longitude puts dhuhr at ${new Date(target).toISOString()}`,
  );
}
