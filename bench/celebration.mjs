// The celebration overlay's cost over its life (run by hand, not a test): the program's main window at
// 1280 by 900 with the day's five prayers recorded at the mosque; the statistics page's cell of one of
// them is saved again at home, then at the mosque, in turn (silver, then gold), each save showing the
// overlay for its 5.2 s. For each overlay, from its appearance to its end: the tree's CPU by thread and the
// frames the main window puts on the screen, with the load average. Pin it with taskset.
//   node bench/celebration.mjs [--runs 3] [--page day] (the gold overlay after the day page's return
//                              prompt of a dhuhr ten minutes past, recorded at the mosque) [--program path] [--screen 1920x1080x24] [--shots folder]
//                              (with --shots: the whole desktop 1.5 s and 3.5 s into each overlay, or
//                              at the milliseconds of --at 100,300,500)
// Beside the frames a second over the whole life, the frames a second of the main window by part of it:
// the first second (the entries, the star's pop, the toast's fade in), 1 s to 2.8 s (the sheen), 2.8 s to
// 4.6 s (the slow steps) and the fade out.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { makeEnvironmentDirs, waitFor } from "../tests/e2e/lib/harness.mjs";
import {
  celebrationSetup,
  countDamage,
  ensureWebSocket,
  loadAverage,
  openProgram,
  option,
  printThreadCpu,
  startDesktop,
  threadReadings,
} from "./lib.mjs";

await ensureWebSocket();

const runs = Number(option("runs", 3));
const shots = option("shots", "");
const shotsAt = option("at", "1500,3500").split(",").map(Number);
const parts = [
  [0, 1],
  [1, 2.8],
  [2.8, 4.6],
  [4.6, 5.2],
];
/** The frames a second of the main window (1280 wide) by part, from xdamage's lines with their instants. */
function framesByPart(lines) {
  const rows = lines.split("\n");
  const at = rows.findIndex((l) => /^\s*1280x/.test(l));
  const times = (rows[at + 1] ?? "").trim().split(" ").slice(1).map(Number);
  return parts
    .map(([from, to]) => {
      const n = times.filter((t) => t >= from && t < to).length;
      return `${from}-${to} s ${(n / (to - from)).toFixed(1)}`;
    })
    .join(", ");
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const execFileP = promisify(execFile);

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs, option("screen", "1920x1080x24"));
let child;
try {
  let pages;
  ({ child, pages } = await openProgram(desktop));
  const main = pages.main;
  // On the statistics page a plan whose adhans are hours away (no prompt nor screen meets the overlays);
  // on the day page one whose dhuhr was ten minutes ago, recorded from its return prompt.
  const fromDay = option("page", "statistics") === "day";
  const { save, shown } = await celebrationSetup(main, { fromDay });
  await sleep(5000);
  for (let r = 1; r <= runs; r += 1)
    for (const place of fromDay ? ["mosque"] : ["home", "mosque"]) {
      const loadBefore = loadAverage();
      await save(place);
      await waitFor("the overlay", shown, 2000, 20);
      // The overlay's life from its appearance: 5.2 s.
      const seconds = 5.2;
      const counted = countDamage(desktop.env, seconds, "salvek", true);
      const before = threadReadings(child.pid);
      const shownAt = Date.now();
      if (shots) {
        fs.mkdirSync(shots, { recursive: true });
        for (const at of shotsAt) {
          await sleep(shownAt + at - Date.now());
          await execFileP(
            "import",
            ["-window", "root", path.join(shots, `${place}-${r}-${at}.png`)],
            { env: desktop.env },
          );
        }
      }
      await sleep(shownAt + seconds * 1000 - Date.now());
      console.log(
        `\n${place === "home" ? "silver" : "gold"}, run ${r}, load ${loadBefore}`,
      );
      printThreadCpu(before, threadReadings(child.pid), seconds);
      const frames = await counted;
      console.log(
        frames
          .split("\n")
          .filter((l) => !/^\s*times/.test(l))
          .join("\n"),
      );
      console.log(
        `  main window's frames a second by part: ${framesByPart(frames)}`,
      );
      await waitFor("the overlay's end", async () => !(await shown()), 5000);
      await sleep(2000);
    }
} finally {
  child?.kill("SIGTERM");
  await sleep(1000);
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
