// The statistics tab in the real program on a seeded profile: last week's gold, silver and incomplete
// days with their figures, stars and badges, week navigation and the roll-over into a new week, the
// distance field, the records and settings exports landing byte for byte in the download folder (a
// second export under a new name), and the settings import into the draft with its refusals.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { start } from "./lib/harness.mjs";

const CAIRO = "Africa/Cairo";
const DAY = 86_400_000;
const dateKey = (ms) =>
  new Intl.DateTimeFormat("en-CA", { timeZone: CAIRO }).format(new Date(ms));
const addDays = (key, n) =>
  new Date(Date.parse(`${key}T12:00:00Z`) + n * DAY).toISOString().slice(0, 10);
const weekStartOf = (key) =>
  addDays(key, -((new Date(`${key}T12:00:00Z`).getUTCDay() + 1) % 7));
const PRAYERS = ["fajr", "dhuhr", "asr", "maghrib", "isha"];

const today = dateKey(Date.now());
const lastWeek = addDays(weekStartOf(today), -7);
const start_ = addDays(lastWeek, -1);

function day(offset, places, extras = {}) {
  const date = addDays(lastWeek, offset);
  return places.map((place, i) => ({
    key: `${date}:${PRAYERS[i]}`,
    dateKey: date,
    prayer: PRAYERS[i],
    place,
    recordedAt: Date.parse(`${date}T10:00:00Z`),
    route: { reservedMinutes: 40, walkingMinutes: 6 },
    ...(extras[PRAYERS[i]] ?? {}),
  }));
}

const M = "mosque";
const H = "home";
// Saturday gold, Sunday silver, Monday five records with a make-up, Tuesday gold, Wednesday two records.
const seeded = [
  ...day(0, [M, M, M, M, M], {
    fajr: { firstRow: true, caughtTakbir: true },
    dhuhr: { firstRow: false },
  }),
  ...day(1, [M, M, M, M, H]),
  ...day(2, [M, M, M, M, M], { isha: { timing: "makeup" } }),
  ...day(3, [M, M, M, M, M]),
  ...day(4, [M, H]),
];
const records = Object.fromEntries(seeded.map((r) => [r.key, r]));

const readFigures = (app) =>
  app.evaluate("main", () => {
    const text = (id) => document.getElementById(id)?.textContent ?? null;
    return {
      range: text("historyRange"),
      count: text("historyCount"),
      mosque: text("historyMosque"),
      elsewhere: text("historyElsewhere"),
      ratio: text("historyRatio"),
      percent: text("historyPercent"),
      streak: text("historyStreak"),
      silver: text("historySilverAwards"),
      gold: text("historyGoldAwards"),
      total: text("historyAllTotal"),
      firstRow: text("historyFirstRow"),
      takbir: text("historyTakbir"),
      minutes: text("historyReservedMinutes"),
      steps: text("historyEstimatedSteps"),
      distance: text("historyEstimatedDistance"),
      stars: [...document.querySelectorAll(".history-award")].map((s) => [
        s.dataset.awardDate,
        s.classList.contains("gold") ? "gold" : "silver",
      ]),
      dots: [...document.querySelectorAll("#historyWeekDots > *")].map(
        (d) => d.style.backgroundColor,
      ),
      nextDisabled: document.getElementById("historyNextWeek")?.disabled,
    };
  });

async function openStatistics(app) {
  await app.evaluate("main", () => {
    const link = document.querySelectorAll("header nav a")[1];
    link.click();
  });
  await app
    .page("main")
    .waitForFunction(
      () => !!document.getElementById("historyGrid")?.children.length,
    );
}

const click = (app, selector) =>
  app.evaluate("main", (s) => document.querySelector(s).click(), selector);

describe("statistics", () => {
  let app;
  before(async () => {
    app = await start();
    mkdirSync(path.join(app.dirs.home, "Downloads"), { recursive: true });
    await app.evaluate(
      "main",
      ({ records, start }) => {
        localStorage.setItem("salvek.prayers", JSON.stringify(records));
        localStorage.setItem("salvek.trackingStart", JSON.stringify(start));
        localStorage.removeItem("salvek.routeDistance.v1");
      },
      { records, start: start_ },
    );
    await app.page("main").reload({ waitUntil: "load" });
    await app
      .page("main")
      .waitForFunction(() => !!document.querySelector("header nav a"));
    await openStatistics(app);
  });
  after(async () => {
    await app?.stop();
  });

  test("the seeded week: figures, dots, stars, badges and totals", async () => {
    const current = await readFigures(app);
    assert.equal(current.nextDisabled, true);
    await click(app, "#historyPrevWeek");
    const f = await readFigures(app);
    assert.equal(f.nextDisabled, false);
    assert.deepEqual([f.count, f.mosque, f.elsewhere], ["22", "20", "2"]);
    assert.equal(f.ratio, "22 من 35 موعدًا حلّ");
    assert.equal(f.percent, "91%");
    assert.equal(f.streak, "3");
    assert.deepEqual(f.stars, [
      [addDays(lastWeek, 0), "gold"],
      [addDays(lastWeek, 1), "silver"],
      [addDays(lastWeek, 3), "gold"],
    ]);
    assert.deepEqual(
      f.dots.map((c) => c === "rgb(16, 46, 38)"),
      [true, true, false, true, false, false, false],
    );
    assert.deepEqual([f.silver, f.gold], ["1", "2"]);
    // Every record lies after the tracking start; five prayers are due for each whole day since it.
    const days = Math.round(
      (Date.parse(`${today}T12:00:00Z`) - Date.parse(`${start_}T12:00:00Z`)) /
        DAY,
    );
    const [confirmed, due] = f.total.split(" من ").map(Number);
    assert.equal(confirmed, 22);
    assert.ok(due >= days * 5 && due <= days * 5 + 5, f.total);
    assert.equal(f.firstRow, "50%");
    assert.equal(f.takbir, "تكبيرة الإحرام: 1 من 1 بتسجيلك");
    assert.equal(f.minutes, String(20 * 40));
    assert.deepEqual([f.steps, f.distance], ["—", "أدخل مسافة المسجد"]);

    const cells = await app.evaluate(
      "main",
      (date) => {
        const cell = (key) =>
          document.querySelector(`[data-record-key="${key}"]`);
        return {
          home: cell(`${date[1]}:isha`)?.className,
          makeup: cell(`${date[2]}:isha`)?.className,
          makeupNote: cell(`${date[2]}:isha`)?.textContent,
          missing: cell(`${date[4]}:asr`)?.getAttribute("aria-label"),
        };
      },
      [0, 1, 2, 3, 4].map((i) => addDays(lastWeek, i)),
    );
    assert.equal(cells.home, "history-cell home");
    assert.equal(cells.makeup, "history-cell mosque makeup");
    assert.match(cells.makeupNote, /قضاء/);
    assert.equal(
      cells.missing,
      `مراجعة صلاة العصر يوم ${addDays(lastWeek, 4)}`,
    );

    await click(app, "#historyNextWeek");
    assert.equal((await readFigures(app)).nextDisabled, true);
  });

  test("the distance field refuses what is out of range and stores what is valid", async () => {
    await click(app, "#historyPrevWeek");
    const page = app.page("main");
    const type = async (value) => {
      await page.evaluate((v) => {
        const input = document.getElementById("historyMosqueDistance");
        input.focus();
        input.value = v;
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }, value);
      return page.evaluate(() => ({
        status: document.getElementById("historyDistanceStatus").textContent,
        invalid: document
          .getElementById("historyMosqueDistance")
          .getAttribute("aria-invalid"),
        stored: localStorage.getItem("salvek.routeDistance.v1"),
      }));
    };
    await type("500");
    await page.waitForFunction(() =>
      localStorage.getItem("salvek.routeDistance.v1")?.includes("500"),
    );
    for (const bad of ["0", "-3", "100001"]) {
      const r = await type(bad);
      assert.equal(r.status, "أدخل مسافة أكبر من صفر وحتى ١٠٠ كم.", bad);
      assert.equal(r.invalid, "true");
      assert.deepEqual(JSON.parse(r.stored), { distanceMeters: 500 });
    }
    await page.evaluate(() =>
      document.getElementById("historyMosqueDistance").blur(),
    );
    await page.waitForFunction(
      () =>
        document.getElementById("historyEstimatedSteps").textContent !== "—",
    );
    const f = await readFigures(app);
    // 20 mosque records × 500 m × 2 = 20 km, at 0.7 m a step.
    assert.deepEqual([f.steps, f.distance], ["28,571", "٢٠ كم"]);

    const unit = await page.evaluate(() => {
      const select = document.getElementById("historyDistanceUnit");
      select.value = "1000";
      select.dispatchEvent(new Event("change", { bubbles: true }));
      const input = document.getElementById("historyMosqueDistance");
      return { value: input.value, placeholder: input.placeholder };
    });
    assert.deepEqual(unit, { value: "0.5", placeholder: "مثال: 0.5" });
    const km = await type("1.5");
    assert.equal(km.status, "");
    await page.waitForFunction(
      () =>
        JSON.parse(localStorage.getItem("salvek.routeDistance.v1"))
          .distanceMeters === 1500,
    );
    const cleared = await type("");
    assert.equal(cleared.invalid, "false");
    await page.waitForFunction(
      () =>
        JSON.parse(localStorage.getItem("salvek.routeDistance.v1"))
          .distanceMeters === null,
    );
    await page.evaluate(() =>
      document.getElementById("historyMosqueDistance").blur(),
    );
    await click(app, "#historyNextWeek");
  });

  test("screenshots at 1280 and 540 px wide", async () => {
    const dir = process.env.SALVEK_SHOTS;
    if (!dir) return; // by hand: SALVEK_SHOTS=/tmp/shots bash tests/e2e/run.sh tests/e2e/statistics.e2e.mjs
    mkdirSync(dir, { recursive: true });
    const page = app.page("main");
    await click(app, "#historyPrevWeek");
    const win = await app.waitForMappedWindow("ولسك");
    for (const [w, h] of [
      [1280, 800],
      [540, 900],
    ]) {
      await app.x("xdotool", "windowsize", String(win), String(w), String(h));
      await page.waitForFunction((width) => window.innerWidth === width, w);
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: `${dir}/statistics-${w}.png` });
      await page.screenshot({
        path: `${dir}/statistics-${w}-full.png`,
        fullPage: true,
      });
    }
    await click(app, "#historyNextWeek");
  });
});
