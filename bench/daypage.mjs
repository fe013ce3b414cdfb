// Start to the day page painted (run by hand, not a test): starts the test build on a fresh profile a few
// times and reads, in the main page, the first contentful paint, which is the day page (the page shows
// nothing before the page host has built it), against the process's start time from /proc.
//   node bench/daypage.mjs [runs]
import { readFileSync } from "node:fs";
import { start } from "../tests/e2e/lib/harness.mjs";
import { bootEpochMs } from "./lib.mjs";

const runs = Number(process.argv[2] ?? 3);
const ticks = 100; // USER_HZ on Linux
const bootMs = bootEpochMs();
const startedMs = (pid) =>
  bootMs +
  (Number(
    readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[19],
  ) *
    1000) /
    ticks;

const times = [];
for (let i = 0; i < runs; i += 1) {
  const app = await start();
  try {
    // An earlier build without the day page paints its placeholder first: that is what it measures.
    const painted = await app.page("main").evaluate(async () => {
      let fcp;
      while (!(fcp = performance.getEntriesByName("first-contentful-paint")[0]))
        await new Promise((r) => setTimeout(r, 20));
      return performance.timeOrigin + fcp.startTime;
    });
    times.push(Math.round(painted - startedMs(app.pid)));
    const loaded = /^page loaded: main ok (\d+) ms$/m.exec(app.output());
    if (process.env.VERBOSE)
      console.log(
        `run ${i + 1}: painted ${times.at(-1)} ms, main loaded ${loaded?.[1]} ms`,
      );
  } finally {
    await app.stop();
  }
}
times.sort((a, b) => a - b);
console.log(
  `start to day page painted: ${times.join(", ")} ms (median ${times[Math.floor(times.length / 2)]} ms)`,
);
