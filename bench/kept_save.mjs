// What a save costs in the real program at a number of records: the settings save (a preference
// changed, click to the page's saved line), the record save (the statistics' record dialog, click to the
// dialog closed) and the longest pause of another window's timers meanwhile (the ring window counts
// every 5 ms). Each count is a
// profile of its own; the records are put in as earlier versions stored them and kept by the first record
// save, which is not counted (its whole text goes to the keeper once).
//   node bench/kept_save.mjs [rounds] [counts]        e.g. node bench/kept_save.mjs 6 0,1825,18250,50000
//   SALVEK_E2E_PROGRAM=<other build>/salvek for another build
import os from "node:os";

import { start } from "../tests/e2e/lib/harness.mjs";
import { madeUpRecords, untilInMain as until } from "./lib.mjs";
import { openSettings, SAVED_STATUS } from "../tests/e2e/lib/settings.mjs";

const rounds = Number(process.argv[2] ?? 6);
const counts = (process.argv[3] ?? "0,1825,18250,50000").split(",").map(Number);
const DAY = 86_400_000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// The ring window's timers, counted while `body` runs; resolves with [body's result, longest pause in ms].
async function withStallProbe(app, body) {
  await app.evaluate("ring", () => {
    window.__gaps = [];
    let last = performance.now();
    window.__probe = setInterval(() => {
      const t = performance.now();
      window.__gaps.push(t - last);
      last = t;
    }, 5);
  });
  const result = await body();
  await sleep(100);
  const stall = await app.evaluate("ring", () => {
    clearInterval(window.__probe);
    return Math.max(0, ...window.__gaps) - 5;
  });
  return [result, stall];
}

async function openRecordDialog(app) {
  await until(app, () => {
    const stored = JSON.parse(localStorage.getItem("salvek.prayers") ?? "{}");
    const cell = [...document.querySelectorAll("[data-record-key]")].find(
      (c) => !(c.dataset.recordKey in stored),
    );
    cell?.click();
    return !!cell;
  });
  await until(app, () => {
    if (document.querySelector(".prayer-entry-dialog select")) return true;
    document
      .querySelector(".prayer-review-actions .prayer-entry-primary")
      ?.click();
    return false;
  });
}

const recordSave = (app) =>
  app.evaluate("main", async () => {
    const select = document.querySelector(".prayer-entry-dialog select");
    Object.getOwnPropertyDescriptor(
      HTMLSelectElement.prototype,
      "value",
    ).set.call(select, "home");
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await new Promise((r) => setTimeout(r, 50));
    const started = performance.now();
    document
      .querySelector(".prayer-entry-dialog .prayer-entry-primary")
      .click();
    while (document.querySelector(".prayer-entry-dialog"))
      await new Promise((r) => setTimeout(r, 1));
    return performance.now() - started;
  });

// Another ready city chosen, then the save's click to its word.
const settingsSave = (app, n) =>
  app.evaluate(
    "main",
    async ([round, saved]) => {
      const select = document.querySelector("#settingsCity");
      const options = [...select.options].filter(
        (o) => o.value !== "" && !o.selected,
      );
      Object.getOwnPropertyDescriptor(
        HTMLSelectElement.prototype,
        "value",
      ).set.call(select, options[round % options.length].value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
      const button = document.querySelector("#btn-save");
      for (let i = 0; i < 500 && button.disabled; i += 1)
        await new Promise((r) => setTimeout(r, 10));
      if (button.disabled)
        throw new Error(
          `the save button stays disabled (city ${select.value})`,
        );
      // The page's own word for the saved draft; it reads otherwise while the new city is unsaved.
      const status = () =>
        document.querySelector("#settingsSaveStatus")?.textContent ?? "";
      if (status() === saved)
        throw new Error("the changed draft still reads as saved");
      const started = performance.now();
      document.querySelector("#btn-save").click();
      const seen = new Set();
      for (;;) {
        const shown = status();
        if (shown === saved) return performance.now() - started;
        if (shown) seen.add(shown);
        if (performance.now() - started > 10_000)
          throw new Error(`no "${saved}"; shown: ${[...seen].join(" | ")}`);
        await new Promise((r) => setTimeout(r, 1));
      }
    },
    [n, SAVED_STATUS],
  );

const trace = (what) => process.env.BENCH_TRACE && console.error(`# ${what}`);
const fixed = (xs) => xs.map((x) => x.toFixed(0)).join(" ");
console.log(
  `load before: ${os
    .loadavg()
    .map((x) => x.toFixed(1))
    .join(" ")}`,
);
for (const count of counts) {
  const app = await start();
  try {
    const now = Date.now();
    const text = JSON.stringify(madeUpRecords(count, now));
    const taken = await app.evaluate(
      "main",
      ([text, day]) => {
        try {
          localStorage.setItem("salvek.prayers", text);
        } catch {
          return false; // over the page store's quota for the origin
        }
        localStorage.setItem("salvek.trackingStart", JSON.stringify(day));
        return true;
      },
      [text, new Date(now - 14 * DAY).toISOString().slice(0, 10)],
    );
    if (!taken) {
      console.log(
        `${String(count).padStart(6)} records: the map (${text.length} characters) is over the page store's quota; not measured`,
      );
      continue;
    }
    await app.page("main").reload({ waitUntil: "load" });
    await app.refreshPages();
    await sleep(1500);
    await app.evaluate("main", () =>
      document.querySelectorAll("header nav a")[1].click(),
    );
    await until(app, () => !!document.querySelector("#historyPrevWeek"));
    await app.evaluate("main", () =>
      document.querySelector("#historyPrevWeek").click(),
    );
    // The first record save sends the whole map to the keeper: not counted.
    trace("first record");
    await openRecordDialog(app);
    await recordSave(app);
    trace("first record saved");
    await app.evaluate("main", () =>
      document.querySelector(".prayer-celebration-close")?.click(),
    );
    const record = [];
    const recordStall = [];
    for (let i = 0; i < rounds; i += 1) {
      await sleep(300);
      await openRecordDialog(app);
      trace(`record ${i}`);
      const [ms, stall] = await withStallProbe(app, () => recordSave(app));
      record.push(ms);
      recordStall.push(stall);
      await app.evaluate("main", () =>
        document.querySelector(".prayer-celebration-close")?.click(),
      );
    }
    trace("settings");
    await openSettings(app);
    const settings = [];
    const settingsStall = [];
    for (let i = 0; i < rounds; i += 1) {
      await sleep(300);
      const [ms, stall] = await withStallProbe(app, () =>
        settingsSave(app, i).catch(async (error) => {
          if (process.env.BENCH_SHOT)
            await app.page("main").screenshot({ path: process.env.BENCH_SHOT });
          throw error;
        }),
      );
      settings.push(ms);
      settingsStall.push(stall);
    }
    console.log(
      `${String(count).padStart(6)} records: record save median ${median(record).toFixed(0)} ms [${fixed(record)}], ` +
        `longest stall ${Math.max(...recordStall).toFixed(0)} ms; settings save median ${median(settings).toFixed(0)} ms ` +
        `[${fixed(settings)}], longest stall ${Math.max(...settingsStall).toFixed(0)} ms`,
    );
  } finally {
    await app.stop();
  }
}
console.log(
  `load after: ${os
    .loadavg()
    .map((x) => x.toFixed(1))
    .join(" ")}`,
);
