// The coaching bubble's entry and exit (run by hand, not a test): the program's ring widget counts a
// preview, whose first coaching text shows in the bubble's window with its entry and, about 6 s later,
// its exit. Over `--seconds` from the bubble's appearance: the tree's CPU by thread and the frames each
// window puts on the screen (the bubble's window is 280 by 112), with the load average. Pin it with
// taskset.
//   node bench/coaching.mjs [--runs 3] [--seconds 8] [--program path]
//                           [--shots folder] [--shot-times 150,400,3000] (the whole desktop at these ms after
//                           the bubble shows)
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { makeEnvironmentDirs } from "../tests/e2e/lib/harness.mjs";
import {
  bubbleShown,
  countDamage,
  ensureWebSocket,
  loadAverage,
  openProgram,
  option,
  printThreadCpu,
  skipTour,
  startDesktop,
  startRingPreview,
  threadReadings,
} from "./lib.mjs";

await ensureWebSocket();

const runs = Number(option("runs", 3));
const seconds = Number(option("seconds", 8));
const shots = option("shots", "");
const execFileP = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
let child;
try {
  let pages;
  ({ child, pages } = await openProgram(desktop));
  await skipTour(pages.main);
  await pages.main.reload();
  await pages.main.waitForLoad();
  await sleep(5000);
  for (let r = 1; r <= runs; r += 1) {
    const loadBefore = loadAverage();
    await startRingPreview(pages.main, "الظهر");
    // Counted from the bubble's appearance (a window is counted once it is on the screen).
    await bubbleShown(pages.coaching);
    const counted = countDamage(desktop.env, seconds);
    const before = threadReadings(child.pid);
    const shownAt = Date.now();
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      for (const at of option("shot-times", "150,400,3000")
        .split(",")
        .map(Number)) {
        await sleep(shownAt + at - Date.now());
        await execFileP(
          "import",
          ["-window", "root", path.join(shots, `bubble-${r}-${at}.png`)],
          { env: desktop.env },
        );
      }
    }
    await sleep(shownAt + seconds * 1000 - Date.now());
    console.log(`\nrun ${r}, load ${loadBefore}`);
    printThreadCpu(before, threadReadings(child.pid), seconds);
    console.log(await counted);
    // The preview ended and its windows gone before the next one.
    await pages.main.evaluate(() =>
      localStorage.removeItem("salvek.strictPreview"),
    );
    await sleep(6000);
  }
} finally {
  child?.kill("SIGTERM");
  await sleep(1000);
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
