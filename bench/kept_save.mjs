// The time a save takes in the real program, from the click to the announcement, on a profile holding ten
// years of records (18,250): a saved place (the place card) and a record (the statistics' record dialog),
// each repeated. The record save writes the whole records map, so it shows what writing the user's keys
// through to the host's own copy costs. Prints the medians and the size of the host's copy.
//   node bench/kept_save.mjs [rounds]      SALVEK_E2E_PROGRAM=<other build>/salvek for another build
import fs from "node:fs";
import path from "node:path";

import { start } from "../tests/e2e/lib/harness.mjs";

const rounds = Number(process.argv[2] ?? 10);
const DAY = 86_400_000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function tenYearsOfRecords(lastDay) {
  const records = {};
  for (let day = 0; day < 3650; day += 1) {
    const dateKey = new Date(lastDay - (3650 + 30 - day) * DAY)
      .toISOString()
      .slice(0, 10);
    for (const prayer of ["fajr", "dhuhr", "asr", "maghrib", "isha"]) {
      const key = `${dateKey}:${prayer}`;
      records[key] = {
        key,
        dateKey,
        prayer,
        place: "mosque",
        recordedAt: lastDay - (3650 - day) * DAY,
      };
    }
  }
  return records;
}

async function until(app, fn, arg, timeoutMs = 20_000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await app.evaluate("main", fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out: ${fn}`);
    await sleep(5);
  }
}

const app = await start();
try {
  const now = Date.now();
  const trackingStart = new Date(now - 14 * DAY).toISOString().slice(0, 10);
  await app.evaluate(
    "main",
    ([records, day]) => {
      localStorage.setItem("salvek.prayers", records);
      localStorage.setItem("salvek.trackingStart", JSON.stringify(day));
    },
    [JSON.stringify(tenYearsOfRecords(now)), trackingStart],
  );
  await app.page("main").reload({ waitUntil: "load" });
  await app.refreshPages();
  await sleep(2000);

  // Saved places: the place card's save of another ready city, click to "saved".
  await app.evaluate("main", () =>
    document.querySelector(".header-context > button").click(),
  );
  await until(app, () => !!document.querySelector("#settingsCity"));
  const place = [];
  for (let i = 0; i < rounds; i += 1) {
    const ms = await app.evaluate(
      "main",
      async (n) => {
        const select = document.querySelector("#settingsCity");
        const options = [...select.options].filter(
          (o) => o.value !== "" && !o.selected,
        );
        select.value = options[n % options.length].value;
        select.dispatchEvent(new Event("change", { bubbles: true }));
        await new Promise((r) => setTimeout(r, 50));
        // The last save's word is taken away, so that only this save's word ends the wait.
        const status = document.querySelector(".city-location-status");
        if (status) status.textContent = "";
        const started = performance.now();
        document.querySelector("#saveLocation").click();
        for (;;) {
          const shown =
            document.querySelector(".city-location-status")?.textContent ?? "";
          if (shown === "تم حفظ المكان والمواقيت.")
            return performance.now() - started;
          await new Promise((r) => setTimeout(r, 1));
        }
      },
      i,
    );
    place.push(ms);
    await sleep(300);
  }

  // Records: last week's open prayers, recorded one by one, the dialog's save to its close.
  await app.evaluate("main", () =>
    document.querySelectorAll("header nav a")[1].click(),
  );
  await until(app, () => !!document.querySelector("#historyPrevWeek"));
  await app.evaluate("main", () =>
    document.querySelector("#historyPrevWeek").click(),
  );
  const record = [];
  for (let i = 0; i < rounds; i += 1) {
    await until(app, () => {
      const records = JSON.parse(
        localStorage.getItem("salvek.prayers") ?? "{}",
      );
      const cell = [...document.querySelectorAll("[data-record-key]")].find(
        (c) => !(c.dataset.recordKey in records),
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
    const ms = await app.evaluate("main", async () => {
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
    record.push(ms);
    await app.evaluate("main", () =>
      document.querySelector(".prayer-celebration-close")?.click(),
    );
    await sleep(300);
  }

  const kept = path.join(app.dirs.data, "local.salvek.companion", "kept");
  const bytes = fs.existsSync(kept)
    ? fs
        .readdirSync(kept)
        .reduce((n, f) => n + fs.statSync(path.join(kept, f)).size, 0)
    : 0;
  const fixed = (xs) => xs.map((x) => x.toFixed(1)).join(" ");
  console.log(
    `saved place, click to "saved" (ms): median ${median(place).toFixed(1)}  [${fixed(place)}]`,
  );
  console.log(
    `record save, click to the dialog closed (ms): median ${median(record).toFixed(1)}  [${fixed(record)}]`,
  );
  console.log(
    `the host's copy: ${bytes} bytes${bytes === 0 ? " (none: a build without it)" : ""}`,
  );
} finally {
  await app.stop();
}
