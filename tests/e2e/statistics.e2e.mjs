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
// The main page's Date.now, shifted by sessionStorage's salvek.testClockShift (ms). The page starts at
// midday of `today`, so the seeded weeks stay its own when a run crosses the end of a week.
const SHIFTED_NOW = () => {
  const real = Date.now.bind(Date);
  Date.now = () =>
    real() + Number(sessionStorage.getItem("salvek.testClockShift") || 0);
};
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
    await app.page("main").addInitScript(SHIFTED_NOW);
    await app.evaluate(
      "main",
      (shift) => sessionStorage.setItem("salvek.testClockShift", String(shift)),
      Date.parse(`${today}T10:00:00Z`) - Date.now(),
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

  test("the records export lands byte for byte in the download folder, a second one under a new name", async () => {
    const downloads = path.join(app.dirs.home, "Downloads");
    const expected = await app.evaluate("main", () =>
      JSON.stringify(
        JSON.parse(localStorage.getItem("salvek.prayers")),
        null,
        2,
      ),
    );
    for (const name of ["salvek-prayers.json", "salvek-prayers (2).json"]) {
      await click(app, "#historyExport");
      const where = path.join(downloads, name);
      await app
        .page("main")
        .waitForFunction(
          (p) => document.querySelector(".toast")?.textContent.endsWith(p),
          where,
        );
      // Each report names its own file, so the second wait cannot pass on the first report.
      assert.equal(readFileSync(where, "utf8"), expected);
    }
    assert.deepEqual(readdirSync(downloads).sort(), [
      "salvek-prayers (2).json",
      "salvek-prayers.json",
    ]);
  });

  test("the settings export writes the saved settings; an import fills the draft and stores nothing", async () => {
    const page = app.page("main");
    await click(app, ".header-context > button");
    await page.waitForFunction(
      () => !!document.getElementById("settings-tab-4"),
    );
    await click(app, "#settings-tab-4");
    const stored = await app.evaluate("main", () =>
      localStorage.getItem("salvek.config"),
    );
    // An unsaved edit stays out of the file: the export writes the saved settings.
    await app.evaluate("main", () => {
      const field = document.querySelector('[data-field="latitude"]');
      field.value = "31.25";
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await click(app, "#settingsBackup");
    const where = path.join(app.dirs.home, "Downloads", "salvek-settings.json");
    await page.waitForFunction(
      (p) => document.querySelector(".toast")?.textContent.endsWith(p),
      where,
    );
    assert.equal(
      readFileSync(where, "utf8"),
      JSON.stringify(JSON.parse(stored), null, 2),
    );

    const files = path.join(app.dirs.root, "imports");
    mkdirSync(files, { recursive: true });
    const write = (name, content) => {
      const file = path.join(files, name);
      writeFileSync(file, content);
      return file;
    };
    const base = JSON.parse(stored);
    const toast = (text) =>
      page.waitForFunction(
        (t) => document.querySelector(".toast")?.textContent === t,
        text,
        { timeout: 8000 },
      );
    const latitude = () =>
      app.evaluate(
        "main",
        () => document.querySelector('[data-field="latitude"]')?.value,
      );
    const before = await latitude();
    assert.equal(before, "31.25");

    const SIZE = "اختر ملف إعدادات غير فارغ لا يتجاوز ٢٥٦ كيلوبايت.";
    const INVALID = "ملف الإعدادات غير صالح.";
    let deep = 1;
    for (let i = 0; i < 12; i += 1) deep = [deep];
    const bad = [
      ["not-utf8.json", Buffer.from([0x7b, 0xff, 0x7d])],
      ["not-json.json", "{"],
      ["list.json", JSON.stringify([base])],
      ["null.json", "null"],
      ["deep.json", JSON.stringify({ ...base, extra: deep })],
      ["proto.json", JSON.stringify(base).replace("{", '{"__proto__":{},')],
      [
        "constructor.json",
        JSON.stringify({ ...base, extra: [{ constructor: 1 }] }),
      ],
      ["refused.json", JSON.stringify({ ...base, latitude: 95 })],
    ];
    const empty = write("empty.json", "");
    const oversized = write(
      "big.json",
      JSON.stringify(base) + " ".repeat(262_144),
    );
    for (const [i, [name, content]] of bad.entries()) {
      // A size refusal between the others makes each refusal a new message.
      await page.setInputFiles(
        "#settingsRestoreFile",
        i % 2 === 0 ? empty : oversized,
      );
      await toast(SIZE);
      await page.setInputFiles("#settingsRestoreFile", write(name, content));
      await toast(INVALID);
      assert.equal(await latitude(), before, name);
    }

    const legacy = { ...base, latitude: 30.5, notificationStyle: "legacy" };
    await page.setInputFiles(
      "#settingsRestoreFile",
      write("good.json", JSON.stringify(legacy, null, 2)),
    );
    await toast("تم تحميل الإعدادات للمراجعة؛ اضغط حفظ لتطبيقها.");
    await page.waitForFunction(
      () => document.querySelector('[data-field="latitude"]')?.value === "30.5",
    );
    const after = await app.evaluate("main", () => ({
      config: localStorage.getItem("salvek.config"),
      archive: localStorage.getItem("salvek.archivedLegacyConfig"),
    }));
    assert.deepEqual(after, { config: stored, archive: null });
    await app.evaluate("main", () =>
      document.querySelectorAll("header nav a")[1].click(),
    );
    await page.waitForFunction(
      () => !!document.getElementById("historyGrid")?.children.length,
    );
  });

  test("screenshots at 1280 and 540 px wide", async () => {
    const dir = process.env.SALVEK_E2E_SHOTS;
    if (!dir) return; // by hand: SALVEK_E2E_SHOTS=/tmp/shots bash tests/e2e/run.sh tests/e2e/statistics.e2e.mjs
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
    await click(app, "#historyTrackingEdit");
    await page.waitForFunction(
      () => !!document.getElementById("tracking-start-title"),
    );
    await page.screenshot({ path: `${dir}/statistics-tracking-start.png` });
    await page.keyboard.press("Escape");
    await click(app, ".header-context > button");
    await page.waitForFunction(
      () => !!document.getElementById("settings-tab-4"),
    );
    await click(app, "#settings-tab-4");
    await app.evaluate("main", () =>
      document.querySelector(".settings-data-card").scrollIntoView(),
    );
    await page.screenshot({ path: `${dir}/settings-data-card-540.png` });
    await app.evaluate("main", () =>
      document.querySelectorAll("header nav a")[1].click(),
    );
    await page.waitForFunction(
      () => !!document.getElementById("historyGrid")?.children.length,
    );
    await click(app, "#historyNextWeek");
  });

  // Last: the page's clock is moved to three seconds before Saturday, so the week rolls over.
  test("the shown week follows the roll-over into a new week", async () => {
    const page = app.page("main");
    const friday = addDays(weekStartOf(today), 6);
    // Cairo keeps UTC+2 outside summer; the test's weeks lie in the year's colder half or not, so ask.
    const offset = new Date(`${friday}T12:00:00Z`).toLocaleString("en-US", {
      timeZone: CAIRO,
      timeZoneName: "shortOffset",
    });
    const hours = Number(offset.match(/GMT([+-]\d+)/)[1]);
    const target = Date.parse(`${friday}T23:59:57Z`) - hours * 3_600_000;
    await page.evaluate(
      (shift) => sessionStorage.setItem("salvek.testClockShift", String(shift)),
      target - Date.now(),
    );
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => !!document.querySelector("header nav a"));
    await openStatistics(app);
    const before = await readFigures(app);
    assert.equal(before.nextDisabled, true);
    await page.waitForFunction(
      (r) => document.getElementById("historyRange").textContent !== r,
      before.range,
      {
        timeout: 10_000,
      },
    );
    const after = await readFigures(app);
    assert.equal(after.nextDisabled, true);
    await click(app, "#historyPrevWeek");
    assert.equal((await readFigures(app)).range, before.range);
    await page.evaluate(() =>
      sessionStorage.removeItem("salvek.testClockShift"),
    );
  });
});
