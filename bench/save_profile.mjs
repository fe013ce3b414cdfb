// Where a record save's time goes on the pages' side, at a given number of records: the main window's
// script profile from the click to the dialog closed, summed by function (self time), the largest first.
//   node bench/save_profile.mjs [records] [top]
import { start } from "../tests/e2e/lib/harness.mjs";
import { madeUpRecords, untilInMain } from "./lib.mjs";

const count = Number(process.argv[2] ?? 18250);
const top = Number(process.argv[3] ?? 25);
const DAY = 86_400_000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


const app = await start();
try {
  const now = Date.now();
  await app.evaluate(
    "main",
    ([text, day]) => {
      localStorage.setItem("salvek.prayers", text);
      localStorage.setItem("salvek.trackingStart", JSON.stringify(day));
    },
    [JSON.stringify(madeUpRecords(count, now)), new Date(now - 14 * DAY).toISOString().slice(0, 10)],
  );
  await app.page("main").reload({ waitUntil: "load" });
  await app.refreshPages();
  await sleep(2000);
  await app.evaluate("main", () => document.querySelectorAll("header nav a")[1].click());
  await untilInMain(app, () => !!document.querySelector("#historyPrevWeek"));
  await app.evaluate("main", () => document.querySelector("#historyPrevWeek").click());
  await untilInMain(app, () => {
    const stored = JSON.parse(localStorage.getItem("salvek.prayers") ?? "{}");
    const cell = [...document.querySelectorAll("[data-record-key]")].find((c) => !(c.dataset.recordKey in stored));
    cell?.click();
    return !!cell;
  });
  await untilInMain(app, () => {
    if (document.querySelector(".prayer-entry-dialog select")) return true;
    document.querySelector(".prayer-review-actions .prayer-entry-primary")?.click();
    return false;
  });
  const cdp = await app.page("main").context().newCDPSession(app.page("main"));
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  await cdp.send("Profiler.start");
  const ms = await app.evaluate("main", async () => {
    const select = document.querySelector(".prayer-entry-dialog select");
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "home");
    select.dispatchEvent(new Event("change", { bubbles: true }));
    await new Promise((r) => setTimeout(r, 50));
    const started = performance.now();
    document.querySelector(".prayer-entry-dialog .prayer-entry-primary").click();
    while (document.querySelector(".prayer-entry-dialog")) await new Promise((r) => setTimeout(r, 1));
    return performance.now() - started;
  });
  const { profile } = await cdp.send("Profiler.stop");
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const node = byId.get(id);
    const f = node.callFrame;
    const name = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
    self.set(name, (self.get(name) ?? 0) + (dt[i] ?? 0) / 1000);
  });
  // Inclusive time: each function counted once per sample it is on the stack of.
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const nameOf = (node) => {
    const f = node.callFrame;
    return `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}:${f.columnNumber}`;
  };
  const inclusive = new Map();
  profile.samples.forEach((id, i) => {
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const name = nameOf(byId.get(at));
      if (seen.has(name)) continue;
      seen.add(name);
      inclusive.set(name, (inclusive.get(name) ?? 0) + (dt[i] ?? 0) / 1000);
    }
  });
  console.log("inclusive:");
  for (const [name, t] of [...inclusive].sort((a, b) => b[1] - a[1]).slice(0, top)) {
    console.log(`${t.toFixed(1).padStart(8)} ms  ${name}`);
  }
  console.log(`${count} records: record save ${ms.toFixed(1)} ms`);
  for (const [name, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, top)) {
    console.log(`${t.toFixed(1).padStart(8)} ms  ${name}`);
  }
} finally {
  await app.stop();
}
