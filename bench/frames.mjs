// Frames and CPU of a counting state (run by hand, not a test): the program with the day page open and a
// widget counting a preview at a chosen point, then, with DevTools detached, CPU and voluntary wake-ups
// by thread over the process tree and the frames each window puts on the screen (the X damage the server
// is told of, counted by bench/xdamage.c, built here on first use). The engine's Tracing domain cannot
// count them: starting a trace ends the renderer of this engine build.
//   node bench/frames.mjs [--variant ring|classic] [--at work|urgent|preparation] [--seconds 20]
//                         [--settle 20] [--program path] [--env NAME=VALUE]...
//                         [--eval label:code]... (code run in that window's page once the widget counts)
import fs from "node:fs";

import { makeEnvironmentDirs, waitFor } from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import {
  countDamage,
  ensureWebSocket,
  openProgram,
  option,
  printThreadCpu,
  startDesktop,
  threadReadings,
} from "./lib.mjs";

await ensureWebSocket();

const argv = process.argv.slice(2);
const variant = option("variant", "ring");
const at = option("at", "work");
const seconds = Number(option("seconds", 20));
// a countdown that has just begun shows a coaching text for a few seconds: wait it out
const settleMs = Number(option("settle", 20)) * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The preview's instants: the work phase just begun, the ring's last third (urgent), or preparation.
function previewAt(now) {
  const { start, ready } =
    at === "urgent"
      ? { start: now - 450000, ready: now + 150000 }
      : at === "preparation"
        ? { start: now - 600000, ready: now - 1000 }
        : { start: now, ready: now + 600000 };
  return {
    start,
    ready,
    adhan: ready + 300000,
    name: "الظهر",
    demo: true,
    variant,
  };
}

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
let child;
try {
  let client;
  let pages;
  ({ child, client, pages } = await openProgram(desktop));
  // a place whose next wind-down is two hours away, so that only the preview counts
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const { config } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
  await pages.ring.evaluate(
    (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
    { ...config, strictStyle: variant },
  );
  await pages.main.reload();
  await pages.main.evaluate(() =>
    window.__SALVEK_BRIDGE__.invoke(
      "__test_tray_menu",
      JSON.stringify({ id: "show" }),
    ),
  );
  await pages.main.evaluate(
    (p) => localStorage.setItem("salvek.strictPreview", JSON.stringify(p)),
    previewAt(Date.now()),
  );
  const widget = variant === "ring" ? pages.ring : pages.strict;
  await waitFor("the widget counting", () =>
    widget.evaluate(() =>
      /^[1-9]\d*:\d\d$/.test(
        document.querySelector(".strict-clock")?.textContent ?? "",
      ),
    ),
  );
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] !== "--eval") continue;
    const [label, ...code] = argv[i + 1].split(":");
    await pages[label].evaluate(`() => { ${code.join(":")} }`);
  }
  client.close();
  await sleep(settleMs);

  const counted = countDamage(desktop.env, seconds);
  const before = threadReadings(child.pid);
  await sleep(seconds * 1000);
  printThreadCpu(before, threadReadings(child.pid), seconds);
  const frames = await counted;
  console.log(
    "frames by window (size, frames a second, damaged pixels a frame):",
  );
  console.log(frames);
} finally {
  child?.kill("SIGTERM");
  await sleep(1000);
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
