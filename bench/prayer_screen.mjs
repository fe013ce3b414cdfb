// The prayer screen's cost (run by hand, not a test): the program shows the screen of an adhan two minutes
// past (a configuration found with the program's own engine) full screen on the virtual desktop, with the
// chosen background and its drift; after the settling, with DevTools detached, CPU and wake-ups by thread
// over the process tree, the frames each window puts on the screen and the sum of PSS.
//   node bench/prayer_screen.mjs [--screen 1920x1080x24] [--env QT_SCALE_FACTOR=1.5] [--seconds 30]
//                                [--settle 20] [--background aurora18] [--still] (the drift off)
//                                [--program path] [--env NAME=VALUE]...
//                                [--eval code] (run in the main page once the screen shows)
//                                [--layers] (the main page's composited layers, once it shows)
//                                [--shots folder] (screenshots of the whole desktop, 3 s apart, after the
//                                settling and before the figures are read)
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { makeEnvironmentDirs } from "../tests/e2e/lib/harness.mjs";
import {
  ensureWebSocket,
  openProgram,
  flag,
  option,
  prayerScreenShown,
  seedPrayerScreen,
  startDesktop,
  printStateReadings,
} from "./lib.mjs";

await ensureWebSocket();

const argv = process.argv.slice(2);
const seconds = Number(option("seconds", 30));
const settleMs = Number(option("settle", 20)) * 1000;
const shots = option("shots", "");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const execFileP = promisify(execFile);

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs, option("screen", "1920x1080x24"));
let child;
try {
  let client;
  let pages;
  ({ child, client, pages } = await openProgram(desktop));
  await seedPrayerScreen(pages, {
    background: option("background", "aurora18"),
    motion: !flag("still"),
  });
  await pages.main.evaluate(() =>
    window.__SALVEK_BRIDGE__.invoke(
      "__test_hold_adhan",
      JSON.stringify({ held: false }),
    ),
  );
  await pages.main.reload();
  await prayerScreenShown(pages.main);
  for (let i = 0; i < argv.length; i += 1)
    if (argv[i] === "--eval")
      await pages.main.evaluate(`() => { ${argv[i + 1]} }`);
  if (flag("layers")) {
    // The main page's composited layers as the engine has them now.
    const socket = pages.main.socket;
    const tree = new Promise((resolve) => {
      socket.onEvent = (m) => {
        if (m.method === "LayerTree.layerTreeDidChange" && m.params.layers)
          resolve(m.params.layers);
      };
    });
    await socket.send("LayerTree.enable");
    for (const l of await tree)
      if (l.drawsContent || l.width * l.height > 100000)
        console.log(
          `layer ${l.layerId} ${l.nodeId ? `node ${l.nodeId} ` : ""}${l.offsetX},${l.offsetY} ${l.width}x${l.height}${l.drawsContent ? " draws" : ""}${l.transform ? " transformed" : ""}`,
        );
    await socket.send("LayerTree.disable");
  }
  client.close();
  await sleep(settleMs);
  if (shots) {
    fs.mkdirSync(shots, { recursive: true });
    for (let i = 0; i < 3; i += 1) {
      if (i > 0) await sleep(3000);
      await execFileP(
        "import",
        ["-window", "root", path.join(shots, `shot-${i}.png`)],
        { env: desktop.env },
      );
    }
  }

  await printStateReadings(desktop, child.pid, seconds);
} finally {
  child?.kill("SIGTERM");
  await sleep(1000);
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
