// The statistics page on the built page set in a plain browser (no host): the computed looks of the
// grid, stars and badges at 1280 and 540 px, its digits, and the records export as a browser download.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import {
  assertCountApart,
  countAfterDot,
  openBrowser,
  pageAt,
} from "./browser.mjs";

let browser;

before(async () => {
  browser = await openBrowser({ acceptDownloads: true });
});

after(async () => {
  await browser?.close();
});

const DAY = 86_400_000;
const cairoDate = (ms) =>
  new Intl.DateTimeFormat("en-CA", { timeZone: "Africa/Cairo" }).format(
    new Date(ms),
  );
const addDays = (key, n) =>
  new Date(Date.parse(`${key}T12:00:00Z`) + n * DAY).toISOString().slice(0, 10);
const PRAYERS = ["fajr", "dhuhr", "asr", "maghrib", "isha"];

// Last week's Saturday gold and Sunday silver.
function records() {
  const today = cairoDate(browser.now());
  const saturday = addDays(
    today,
    -((new Date(`${today}T12:00:00Z`).getUTCDay() + 1) % 7) - 7,
  );
  const out = {};
  for (const [date, places] of [
    [saturday, ["mosque", "mosque", "mosque", "mosque", "mosque"]],
    [addDays(saturday, 1), ["mosque", "home", "other", "mosque", "mosque"]],
  ]) {
    places.forEach((place, i) => {
      const key = `${date}:${PRAYERS[i]}`;
      out[key] = {
        key,
        dateKey: date,
        prayer: PRAYERS[i],
        place,
        recordedAt: Date.parse(`${date}T10:00:00Z`),
      };
    });
  }
  return out;
}

// The statistics page at the given width with `stored` in local storage, its clock at `at` when given.
async function openStatisticsPage(width, stored, at = undefined) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width, height: 800 });
  if (at !== undefined) await pageAt(page, at);
  await page.addInitScript((entries) => {
    if (sessionStorage.getItem("seeded") === null) {
      localStorage.clear();
      for (const [k, v] of entries) localStorage.setItem(k, v);
      sessionStorage.setItem("seeded", "1");
    }
  }, Object.entries(stored));
  await page.goto(`${browser.url}/index.html`, { waitUntil: "load" });
  await page.waitForSelector("header nav a", { state: "attached" });
  await page.evaluate(() =>
    document.querySelectorAll("header nav a")[1].click(),
  );
  return page;
}

// The statistics page on last week.
async function openStatistics(width, stored) {
  const page = await openStatisticsPage(width, stored);
  await page.waitForSelector("#historyGrid .history-row", {
    state: "attached",
  });
  await page.evaluate(() => document.getElementById("historyPrevWeek").click());
  return page;
}

const seeded = () => ({ "salvek.prayers": JSON.stringify(records()) });

for (const width of [1280, 540]) {
  test(`statistics at ${width} px: grid, stars, badges and digits`, async () => {
    const page = await openStatistics(width, seeded());
    try {
      const r = await page.evaluate(async () => {
        await document.fonts.ready;
        const cs = (el) => getComputedStyle(el);
        const cell = (place) =>
          document.querySelector(`.history-cell.${place}`);
        const scroll = document.querySelector(".history-grid-scroll");
        const badge = document.querySelector(".achievement-badge.gold");
        const tip = badge.querySelector(".achievement-tooltip");
        const before = cs(tip).opacity;
        badge.click();
        // The tooltip fades in: its look is read once the fade is over, however long the machine takes.
        await Promise.all(tip.getAnimations().map((a) => a.finished));
        return {
          main: document
            .querySelector("main")
            .className.includes("prayer-history"),
          mosque: [
            cs(cell("mosque")).backgroundColor,
            cs(cell("mosque")).color,
            cs(cell("mosque")).width,
          ],
          home: [cs(cell("home")).backgroundColor, cs(cell("home")).color],
          other: cs(cell("other")).backgroundColor,
          rowWidth: document
            .querySelector(".history-row")
            .getBoundingClientRect().width,
          scrolls: scroll.scrollWidth > scroll.clientWidth,
          stars: [...document.querySelectorAll(".history-award")].map((s) => [
            s.classList.contains("gold") ? "gold" : "silver",
            cs(s).color,
          ]),
          medal: [
            cs(badge.querySelector(".achievement-medal")).width,
            cs(badge.querySelector(".achievement-medal")).borderTopColor,
          ],
          gradientIds: [
            ...document.querySelectorAll(
              ".history-achievements linearGradient",
            ),
          ].map((g) => g.id),
          tip: [before, cs(tip).opacity, badge.getAttribute("aria-expanded")],
          range: document.getElementById("historyRange").textContent,
          dayLabel: document.querySelector(
            ".history-row:not(.history-row-head) strong",
          ).textContent,
          count: document.getElementById("historyCount").textContent,
        };
      });
      assert.ok(r.main);
      assert.deepEqual(r.mosque, [
        "rgb(16, 46, 38)",
        "rgb(255, 255, 255)",
        "34px",
      ]);
      assert.deepEqual(r.home, ["rgb(244, 231, 211)", "rgb(138, 79, 13)"]);
      assert.equal(r.other, "rgb(237, 242, 239)");
      assert.ok(r.rowWidth >= 750, String(r.rowWidth));
      assert.equal(r.scrolls, width < 800);
      assert.deepEqual(r.stars, [
        ["gold", "rgb(184, 121, 25)"],
        ["silver", "rgb(136, 148, 159)"],
      ]);
      assert.deepEqual(r.medal, ["46px", "rgb(229, 169, 60)"]);
      // Two badges, two gradients each, every id its own.
      assert.equal(new Set(r.gradientIds).size, 4);
      assert.deepEqual(r.tip, ["0", "1", "true"]);
      assert.match(r.range, /[٠-٩]/);
      assert.match(r.dayLabel, /[٠-٩]/);
      assert.match(r.count, /^[0-9]+$/);
    } finally {
      await page.close();
    }
  });
}

test("the records export is a browser download of the stored records", async () => {
  const stored = records();
  const page = await openStatistics(1280, seeded());
  try {
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.click("#historyExport"),
    ]);
    assert.equal(download.suggestedFilename(), "salvek-prayers.json");
    assert.equal(
      readFileSync(await download.path(), "utf8"),
      JSON.stringify(stored, null, 2),
    );
  } finally {
    await page.close();
  }
});

for (const width of [1280, 540]) {
  test(`statistics at ${width} px: the count of prayers to make up stands apart from the dot before it`, async () => {
    // 21:00 in Cairo, after the day's adhans; tracking since two days before, nothing recorded since.
    const page = await openStatisticsPage(
      width,
      { "salvek.trackingStart": '"2026-01-15"' },
      "2026-01-17T21:00:00+02:00",
    );
    try {
      await page.waitForSelector("#prayerReview summary", {
        state: "attached",
      });
      await page.evaluate(() => document.fonts.ready);
      const r = await page.evaluate(countAfterDot, "#prayerReview summary");
      // the five prayers of each of the two days before
      assertCountApart(r, "صلوات لم أُصلِّها · ١٠", "١٠");
    } finally {
      await page.close();
    }
  });
}
