// The main window's day page in the real program on a fresh profile: the engine's times for the default
// place, the header's dates in the configured zone, the live countdown across an adhan, the timeline and
// the journey against the plans the host was handed, selecting a journey, and the storage warning.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";

const CAIRO = "Africa/Cairo";
const minuteOfDay = (ms, zone) => {
  const parts = new Intl.DateTimeFormat("en-GB", {
    timeZone: zone,
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  })
    .formatToParts(new Date(ms))
    .reduce((o, p) => ({ ...o, [p.type]: Number(p.value) }), {});
  return parts.hour * 60 + parts.minute;
};
// The 12-hour time of day the pages write ("4:05 مساءً", between first-strong and pop isolates).
const timeOfDay = (ms, zone) => {
  const m = minuteOfDay(ms, zone);
  const h = Math.floor(m / 60);
  return `\u2068${h % 12 === 0 ? 12 : h % 12}:${String(m % 60).padStart(2, "0")} ${h < 12 ? "صباحًا" : "مساءً"}\u2069`;
};
const dateKey = (ms, zone) =>
  new Intl.DateTimeFormat("en-CA", { timeZone: zone }).format(new Date(ms));

// What the day page shows, read in one go.
const readDay = (app) =>
  app.evaluate("main", () => {
    const q = (s) => document.querySelector(s);
    return {
      caption: q("#countdownCaption")?.textContent,
      clock: q("#countdownClock")?.textContent,
      title: q("#nextPrayerTitle")?.textContent,
      hijri: q("#headerHijri")?.textContent,
      gregorian: q("#headerGregorian")?.textContent,
      city: q("#headerLocation")?.textContent,
      status: q("#runtimeStatus > span")?.textContent,
      journey: q("#journeyTitle")?.textContent,
      stageTimes: [...document.querySelectorAll("#journeyCompact strong")].map(
        (s) => s.textContent,
      ),
      segments: [
        ...document.querySelectorAll("#timelineTrack [data-plan]"),
      ].map((b) => ({
        key: b.dataset.plan,
        pressed: b.getAttribute("aria-pressed"),
        width: parseFloat(b.style.width),
        adhan: b.querySelector(".timeline-adhan").textContent,
      })),
    };
  });

const seconds = (clock) =>
  clock.split(":").reduce((s, part) => s * 60 + Number(part), 0);

// The main page reads its settings once, so a new configuration takes a reload.
async function useConfig(app, change) {
  await app.evaluate(
    "main",
    (c) => {
      const config = JSON.parse(localStorage.getItem("salvek.config"));
      localStorage.setItem(
        "salvek.config",
        JSON.stringify({ ...config, ...c }),
      );
    },
    change,
  );
  await app.page("main").reload({ waitUntil: "load" });
  await app
    .page("main")
    .waitForFunction(() => !!document.querySelector("#journeyCompact"));
}

describe("day page", () => {
  let app;
  before(async () => {
    app = await start();
    await app
      .page("main")
      .waitForFunction(
        () => !!document.querySelector("#timelineTrack [data-plan]"),
      );
  });
  after(async () => {
    if (app) assert.equal(await app.stop(), 0);
  });

  test("a fresh profile shows the default place with the engine's plans, handed to the host as well", async () => {
    const day = await readDay(app);
    assert.equal(day.city, "الإسماعيلية");
    assert.equal(day.status, "نسخة لينكس • المواقيت محسوبة محليًا");
    assert.ok(day.title.startsWith("صلاة "));
    // The default configuration is stored at the first write.
    assert.equal(
      JSON.parse(
        await app.evaluate("main", () => localStorage.getItem("salvek.config")),
      ).city,
      "الإسماعيلية",
    );

    // The host's store holds two events per plan; today's five plans are the bar's five segments.
    const events = await app.invoke("main", "__test_runtime_schedule", {});
    const today = dateKey(Date.now(), CAIRO);
    const byKey = {};
    for (const e of events) {
      const [date, prayer, kind] = e.id.split(":");
      const plan = (byKey[`${date}:${prayer}`] ??= {});
      if (kind === "strict-side")
        Object.assign(plan, { windDownAt: e.atMs, adhanAt: e.expiresAtMs });
      else plan.availableAgainAt = e.expiresAtMs;
    }
    const todayKeys = Object.keys(byKey).filter((k) => k.startsWith(today));
    assert.deepEqual(
      day.segments.map((s) => s.key),
      ["fajr", "dhuhr", "asr", "maghrib", "isha"]
        .map((p) => `${today}:${p}`)
        .filter((k) => todayKeys.includes(k)),
    );
    assert.equal(day.segments.length, 5);
    for (const s of day.segments) {
      const plan = byKey[s.key];
      assert.equal(s.adhan, timeOfDay(plan.adhanAt, CAIRO), s.key);
      const minutes =
        minuteOfDay(plan.availableAgainAt, CAIRO) -
        minuteOfDay(plan.windDownAt, CAIRO);
      assert.ok(
        Math.abs(s.width - minutes / 14.4) < 0.8,
        `${s.key}: ${s.width}% for ${minutes} min`,
      );
    }
    // The journey shown is the selected (the upcoming) plan's: wind-down first, the adhan third.
    const shown = day.segments.find((s) => s.pressed === "true");
    const plan =
      byKey[shown?.key] ??
      Object.values(byKey).find((p) => p.adhanAt > Date.now());
    assert.equal(day.stageTimes[0], timeOfDay(plan.windDownAt, CAIRO));
    assert.equal(day.stageTimes[2], timeOfDay(plan.adhanAt, CAIRO));
  });

  test("a click on a segment selects that journey", async () => {
    // A place where it is mid-morning now: dhuhr's journey, in today's bar, is the selected one (after
    // isha the selected journey is tomorrow's fajr, and a click on today's fajr shows the same journey).
    const stored = JSON.parse(
      await app.evaluate("main", () => localStorage.getItem("salvek.config")),
    );
    const { configWithDhuhrAt } = await loadAdhanHelper();
    const { config, plan } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
    const { city, latitude, longitude, timeZone } = config;
    await useConfig(app, { city, latitude, longitude, timeZone });
    await app.polyfill("main");
    const before = await readDay(app);
    assert.equal(
      before.segments.find((s) => s.pressed === "true")?.key,
      plan.key,
    );
    const other = before.segments.find((s) => s.pressed === "false");
    await app
      .page("main")
      .click(`#timelineTrack [data-plan="${other.key}"]`, { force: true });
    await app
      .page("main")
      .waitForFunction(
        (k) =>
          document
            .querySelector(`#timelineTrack [data-plan="${k}"]`)
            .getAttribute("aria-pressed") === "true",
        other.key,
      );
    const after = await readDay(app);
    assert.equal(after.segments.filter((s) => s.pressed === "true").length, 1);
    assert.notEqual(after.journey, before.journey);
    await useConfig(app, stored);
  });

  test("the header's dates follow the configured zone", async () => {
    await useConfig(app, { timeZone: "Pacific/Kiritimati" });
    const east = await readDay(app);
    await useConfig(app, { timeZone: "Pacific/Pago_Pago" });
    const west = await readDay(app);
    // 25 hours apart: never the same date, in either calendar.
    assert.notEqual(east.gregorian, west.gregorian);
    assert.notEqual(east.hijri, west.hijri);
    await useConfig(app, { timeZone: CAIRO });
  });

  test("the countdown ticks every second and turns at the adhan", async () => {
    // Move the place east or west until the next adhan is 8 to 75 seconds away (solar times move
    // about four minutes a degree of longitude; adhan times fall on whole minutes).
    let longitude = 32.2699;
    let left = null;
    const trail = [];
    for (let i = 0; i < 8; i += 1) {
      const day = await readDay(app);
      const s =
        seconds(day.clock) * (day.caption === "مضى على أذان الصلاة" ? -1 : 1);
      trail.push(`${longitude.toFixed(4)}: ${day.title} ${s} s`);
      if (s >= 8 && s <= 75) {
        left = s;
        break;
      }
      longitude += (s - 40) / 240;
      longitude = ((((longitude + 180) % 360) + 360) % 360) - 180;
      await useConfig(app, { longitude });
    }
    assert.ok(
      left !== null,
      `no configuration with the adhan a few seconds ahead: ${trail.join("; ")}`,
    );
    const first = await readDay(app);
    assert.equal(first.caption, "الوقت المتبقي للأذان القادم");
    await app
      .page("main")
      .waitForFunction(
        (c) => document.querySelector("#countdownClock").textContent !== c,
        first.clock,
      );
    const next = await readDay(app);
    assert.ok(
      seconds(first.clock) - seconds(next.clock) >= 1 &&
        seconds(first.clock) - seconds(next.clock) <= 2,
    );
    await app
      .page("main")
      .waitForFunction(
        () =>
          document.querySelector("#countdownCaption").textContent ===
          "مضى على أذان الصلاة",
        null,
        { timeout: (left + 10) * 1000 },
      );
    const afterAdhan = await readDay(app);
    assert.equal(
      afterAdhan.title,
      first.title,
      "the same prayer, now counting up",
    );
    assert.ok(seconds(afterAdhan.clock) <= 3);
  });

  test("screenshots at 1280x800 and 540 px wide", async () => {
    const dir = process.env.SALVEK_E2E_SHOTS;
    if (!dir) return; // by hand: SALVEK_E2E_SHOTS=/tmp/shots bash tests/e2e/run.sh tests/e2e/daypage.e2e.mjs
    mkdirSync(dir, { recursive: true });
    await useConfig(app, { longitude: 32.2699 });
    const page = app.page("main");
    const win = await app.waitForMappedWindow("ولسك");
    for (const [w, h] of [
      [1280, 800],
      [540, 900],
    ]) {
      await app.x("xdotool", "windowsize", String(win), String(w), String(h));
      await page.waitForFunction((width) => window.innerWidth === width, w);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: `${dir}/day-${w}.png` });
      await page.screenshot({
        path: `${dir}/day-${w}-full.png`,
        fullPage: true,
      });
    }
  });

  test("a storage write that fails shows the storage warning", async () => {
    // From the next load on, every write of the user's data fails as a full storage does.
    await app.page("main").addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === "salvek.logs")
          throw new DOMException("full", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    });
    await app.page("main").reload({ waitUntil: "load" });
    await app
      .page("main")
      .waitForFunction(
        () =>
          document.querySelector("#runtimeStatus > span")?.textContent ===
          "تعذر الحفظ المحلي؛ صدّر إعداداتك.",
        null,
        { timeout: 5000 },
      );
  });
});
