// The quiet state from the hide on (run by hand, not a test): the program on a place whose next wind-down
// is two hours away, its main window hidden into the tray, then with DevTools detached the CPU (from
// schedstat, in nanoseconds) and the wake-ups (voluntary and forced switches) of each thread of the tree,
// step by step from the hide, and over the whole. Shows what the engine does once after a hide and what
// the tray state spends after it.
//   node bench/after_hide.mjs [--seconds 40] [--step 1] [--program path] [--env NAME=VALUE]...
import fs from "node:fs";

import { makeEnvironmentDirs } from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import {
  connectToPages,
  ensureWebSocket,
  option,
  processKind,
  startDesktop,
  startProgram,
  tree,
} from "./lib.mjs";

await ensureWebSocket();

const seconds = Number(option("seconds", 40));
const step = Number(option("step", 1));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// pid:tid → ["kind/thread", CPU ns, switches]
function readings(root) {
  const out = new Map();
  for (const pid of tree(root)) {
    const kind = processKind(pid, root);
    let tids = [];
    try {
      tids = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      try {
        const dir = `/proc/${pid}/task/${tid}`;
        const name = fs.readFileSync(`${dir}/comm`, "utf8").trim();
        const ns = Number(
          fs.readFileSync(`${dir}/schedstat`, "utf8").split(" ")[0],
        );
        const status = fs.readFileSync(`${dir}/status`, "utf8");
        const switches = [
          ...status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)/gm),
        ].reduce((sum, m) => sum + Number(m[1]), 0);
        out.set(`${pid}:${tid}`, [`${kind}/${name}`, ns, switches]);
      } catch {
        /* gone meanwhile */
      }
    }
  }
  return out;
}
// "kind/thread" → [% of a core, wake-ups a second] between two readings
function byThread(before, after, s) {
  const by = {};
  for (const [key, [name, ns, w]] of after) {
    const [, ns0, w0] = before.get(key) ?? [name, 0, 0];
    by[name] ??= [0, 0];
    by[name][0] += (ns - ns0) / 1e7 / s;
    by[name][1] += (w - w0) / s;
  }
  return Object.entries(by).sort((a, b) => b[1][0] - a[1][0]);
}
const line = (rows, least) =>
  rows
    .filter(([, [pct]]) => pct >= least)
    .map(([n, [pct, w]]) => `${n} ${pct.toFixed(3)} % ${w.toFixed(1)}/s`)
    .join(", ");
const total = (rows) => rows.reduce((sum, [, [pct]]) => sum + pct, 0);

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
let child;
try {
  let port;
  ({ child, port } = await startProgram(desktop));
  const { client, targets } = await connectToPages(port);
  const main = client.page(targets.main);
  await main.waitForLoad();
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const { config } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
  await main.evaluate(
    (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
    config,
  );
  await main.reload();
  await main.evaluate(() => window.__SALVEK_BRIDGE__.invoke("hide_main", "{}"));
  client.close();
  const first = readings(child.pid);
  let before = first;
  for (let t = step; t <= seconds; t += step) {
    await sleep(step * 1000);
    const now = readings(child.pid);
    const rows = byThread(before, now, step);
    console.log(
      `${String(t).padStart(4)} s  ${total(rows).toFixed(3).padStart(7)} %  ${line(rows, 0.005)}`,
    );
    before = now;
  }
  const rows = byThread(first, before, seconds);
  console.log(`whole ${total(rows).toFixed(3)} %: ${line(rows, 0.002)}`);
} finally {
  child?.kill("SIGTERM");
  await sleep(1000);
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
