// What the widget pages cost (run by hand, not a test): the program with its main window hidden, in three
// states one after the other: nothing counting, the ring counting a real plan (a ten-minute wind-down two
// minutes under way, found with the program's own engine) and the ring counting a ten-minute preview.
// For each state:
//   - CPU of the process tree with DevTools detached (per cent of one core, by process kind, and the
//     busiest threads), and the renderer's wake-ups (voluntary context switches per second, all threads),
//   - each page's script and task time (Performance.getMetrics, ms per second) with only that domain on.
//   node bench/widgets.mjs [--seconds 30] [--program path] [--json]
import { spawn } from "node:child_process";
import fs from "node:fs";

import {
  freePort,
  makeEnvironmentDirs,
  waitFor,
} from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import {
  connectToPages,
  ensureWebSocket,
  flag,
  option,
  programOption,
  startDesktop,
  startRingPreview,
  threadsOf,
  track,
  tree,
} from "./lib.mjs";

await ensureWebSocket();

const seconds = Number(option("seconds", 30));
const program = programOption();
const json = flag("json");
// A countdown that has just begun shows a coaching text for up to 13 s: the counting states wait it out.
const settleMs = { quiet: 5000, counting: 20000 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...a) => {
  if (!json) console.log(...a);
};

// ---- the process tree ----
const kindOf = (pid, root) => {
  if (pid === root) return "host";
  try {
    // the engine rewrites its helpers' command lines into one text: read the switch by pattern
    const text = fs
      .readFileSync(`/proc/${pid}/cmdline`, "utf8")
      .replaceAll("\0", " ");
    return /--type=(\S+)/.exec(text)?.[1] ?? "zygote";
  } catch {
    return "?";
  }
};
// Per thread: [kind/name, CPU ticks, voluntary context switches].
function threadReadings(root) {
  const out = new Map();
  for (const pid of tree(root)) {
    const kind = kindOf(pid, root);
    for (const { tid, name, ticks, switches } of threadsOf(pid))
      out.set(`${pid}:${tid}`, [kind, name, ticks, switches]);
  }
  return out;
}
async function cpu(root, s) {
  const before = threadReadings(root);
  await sleep(s * 1000);
  const after = threadReadings(root);
  const byKind = {};
  const byThread = {};
  let total = 0;
  let rendererWakeups = 0;
  for (const [key, [kind, name, ticks, switches]] of after) {
    const b = before.get(key);
    const d = ticks - (b?.[2] ?? 0);
    const w = switches - (b?.[3] ?? 0);
    total += d;
    byKind[kind] = (byKind[kind] ?? 0) + d;
    byThread[`${kind}/${name}`] = (byThread[`${kind}/${name}`] ?? 0) + d;
    if (kind === "renderer") rendererWakeups += w;
  }
  const pct = (t) => Number(((100 * t) / 100 / s).toFixed(2));
  return {
    total: pct(total),
    byKind: Object.fromEntries(
      Object.entries(byKind).map(([k, v]) => [k, pct(v)]),
    ),
    threads: Object.fromEntries(
      Object.entries(byThread)
        .filter(([, v]) => v > 0)
        .sort((a, b) => b[1] - a[1])
        .slice(0, 8)
        .map(([k, v]) => [k, pct(v)]),
    ),
    rendererWakeupsPerSecond: Number((rendererWakeups / s).toFixed(1)),
  };
}

// ---- the program ----
const connect = connectToPages;

// Script and task time of each page over `s` seconds, with the Performance domain as the only one on.
async function scriptTimes(port, s) {
  const { client, targets } = await connect(port);
  const pages = Object.fromEntries(
    Object.entries(targets).map(([label, t]) => [label, client.page(t)]),
  );
  const read = async (page) => {
    const { metrics } = await page.socket.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  for (const page of Object.values(pages))
    await page.socket.send("Performance.enable", { timeDomain: "threadTicks" });
  const before = {};
  for (const [label, page] of Object.entries(pages))
    before[label] = await read(page);
  await sleep(s * 1000);
  const out = {};
  for (const [label, page] of Object.entries(pages)) {
    const after = await read(page);
    const rate = (name) =>
      Number(((1000 * (after[name] - before[label][name])) / s).toFixed(2));
    out[label] = {
      scriptMsPerS: rate("ScriptDuration"),
      taskMsPerS: rate("TaskDuration"),
      layoutsPerS: Number(
        ((after.LayoutCount - before[label].LayoutCount) / s).toFixed(2),
      ),
      stylesPerS: Number(
        ((after.RecalcStyleCount - before[label].RecalcStyleCount) / s).toFixed(
          2,
        ),
      ),
    };
  }
  client.close();
  return out;
}

async function withPages(port, fn) {
  const { client, targets } = await connect(port);
  const page = (label) => client.page(targets[label]);
  try {
    return await fn(page);
  } finally {
    client.close();
  }
}

const ringCounts = (page) =>
  waitFor("the ring counting", () =>
    page("ring").evaluate(() =>
      /^[1-9]\d*:\d\d$/.test(
        document.querySelector(".strict-clock")?.textContent ?? "",
      ),
    ),
  );

async function state(name, port, pid, settle) {
  await sleep(settle);
  const c = await cpu(pid, seconds);
  const scripts = await scriptTimes(port, seconds);
  log(`\n${name}`);
  log(
    `  CPU ${c.total} % of one core (${Object.entries(c.byKind)
      .map(([k, v]) => `${k} ${v}`)
      .join(", ")}); renderer wake-ups ${c.rendererWakeupsPerSecond}/s`,
  );
  log(
    `  threads: ${Object.entries(c.threads)
      .map(([k, v]) => `${k} ${v}`)
      .join(", ")}`,
  );
  for (const [label, m] of Object.entries(scripts))
    log(
      `  ${label.padEnd(10)} script ${m.scriptMsPerS} ms/s, task ${m.taskMsPerS} ms/s, style ${m.stylesPerS}/s, layout ${m.layoutsPerS}/s`,
    );
  return { cpu: c, pages: scripts };
}

const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
const port = await freePort();
const child = track(
  spawn(program, [], {
    env: {
      ...desktop.env,
      SALVEK_TEST_HOLD_REMINDERS: "1",
      SALVEK_TEST_HOLD_ADHAN: "1",
      SALVEK_DEVTOOLS_PORT: String(port),
    },
    stdio: ["ignore", "ignore", "inherit"],
  }),
);
const results = {};
try {
  const helper = await loadAdhanHelper();
  await withPages(port, async (page) => {
    await waitFor("the pages' bridge", () =>
      page("main").evaluate(
        () =>
          document.readyState === "complete" &&
          typeof window.__SALVEK_BRIDGE__?.invoke === "function",
      ),
    );
    await page("main").evaluate(() =>
      window.__SALVEK_BRIDGE__.invoke("hide_main", "{}"),
    );
  });
  results.quiet = await state(
    "nothing counting",
    port,
    child.pid,
    settleMs.quiet,
  );

  // A real plan: dhuhr on a whole minute at least 20 minutes ahead, a ten-minute wind-down that began
  // two minutes ago.
  let target = Math.ceil((Date.now() + 20 * 60000) / 60000) * 60000;
  let found = helper.configWithDhuhrAt(target);
  while (found.plan.adhanAt < Date.now() + 20 * 60000) {
    target += 60000;
    found = helper.configWithDhuhrAt(target);
  }
  const stopAt = Date.now() + 8 * 60000;
  const config = {
    ...found.config,
    lead: 10,
    early: 0,
    simpleJourney: {
      prepare: (found.plan.adhanAt - stopAt) / 60000,
      travel: 0,
    },
  };
  await withPages(port, async (page) => {
    // from the main page, where the program writes it: the ring hears it through its storage event
    await page("main").evaluate(
      (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
      config,
    );
    await ringCounts(page);
  });
  results.plan = await state(
    "the ring counting a real plan",
    port,
    child.pid,
    settleMs.counting,
  );

  await withPages(port, async (page) => {
    await startRingPreview(page("main"), "تجربة");
    await ringCounts(page);
  });
  results.preview = await state(
    "the ring counting a ten-minute preview",
    port,
    child.pid,
    settleMs.counting,
  );
} finally {
  child.kill("SIGTERM");
  await new Promise((r) => child.on("exit", r));
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true });
}
if (json) console.log(JSON.stringify(results, null, 2));
