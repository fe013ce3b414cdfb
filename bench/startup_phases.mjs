// Where the start-up's time goes (run by hand, not a test): starts the test build several times on one
// virtual desktop (Xvfb, openbox, a compositor), each time on a fresh profile unless --same-profile, and
// prints per run and as median and spread over the runs, in ms from the process's start (/proc, as
// bench/compare.mjs takes it):
//   - the host's instants (SALVEK_TEST_START_INSTANTS=1): main, the context, the QApplication, the
//     profile, the windows, the end of setup, the loop's first turn, the main page's requests and loads;
//   - the main page's own timing: its document's response, the index chunk and the style sheet, the
//     view's chunks, the document's end, its first contentful paint (the day page);
//   - the CPU time of the host, of the renderer and of the whole tree up to the paint (read when the paint is seen).
//   node bench/startup_phases.mjs [--runs 7] [--program path] [--same-profile] [--env NAME=VALUE]...
//                                 [--json] [--quiet] (no per-run lines) [--threads] (CPU by thread)
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import {
  desktopEnvironment,
  freePort,
  labelOfUrl,
  makeEnvironmentDirs,
  repoRoot,
  waitFor,
} from "../tests/e2e/lib/harness.mjs";
import { connectCdp } from "./cdp.mjs";
import {
  bootEpochMs,
  ensureWebSocket,
  envOptions,
  flag,
  option,
  startDesktop,
  threadsOf,
  track,
  tree,
} from "./lib.mjs";

await ensureWebSocket();

const runs = Number(option("runs", 7));
const program = path.resolve(
  option("program", path.join(repoRoot, "build", "test", "salvek")),
);
const extraEnv = envOptions();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const ticksPerSecond = 100; // USER_HZ
const bootMs = bootEpochMs();
const statFields = (pid) =>
  fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
const startedMs = (pid) =>
  bootMs + (Number(statFields(pid)[19]) * 1000) / ticksPerSecond;
const cpuMs = (pid) => {
  try {
    const f = statFields(pid);
    return ((Number(f[11]) + Number(f[12])) * 1000) / ticksPerSecond;
  } catch {
    return 0;
  }
};

// The main page's timing, in ms since its time origin, once its first contentful paint exists.
const pageTiming = () =>
  (async () => {
    let fcp;
    while (!(fcp = performance.getEntriesByName("first-contentful-paint")[0]))
      await new Promise((r) => setTimeout(r, 5));
    const nav = performance.getEntriesByType("navigation")[0];
    const resources = performance
      .getEntriesByType("resource")
      .filter((r) => r.startTime <= fcp.startTime)
      .map((r) => ({
        name: new URL(r.name).pathname,
        start: r.startTime,
        end: r.responseEnd,
      }));
    return {
      origin: performance.timeOrigin,
      fcp: fcp.startTime,
      responseEnd: nav?.responseEnd,
      domInteractive: nav?.domInteractive,
      domContentLoaded: nav?.domContentLoadedEventEnd,
      loadEnd: nav?.loadEventEnd || null,
      resources,
    };
  })();

async function oneRun(desktopEnv, dirs) {
  const port = await freePort();
  const env = {
    ...desktopEnv,
    ...desktopEnvironment(dirs, desktopEnv.DISPLAY),
    DBUS_SESSION_BUS_ADDRESS: desktopEnv.DBUS_SESSION_BUS_ADDRESS,
    SALVEK_TEST_HOLD_REMINDERS: "1",
    SALVEK_TEST_HOLD_ADHAN: "1",
    SALVEK_TEST_START_INSTANTS: "1",
    SALVEK_DEVTOOLS_PORT: String(port),
    ...extraEnv,
  };
  const child = track(
    spawn(program, [], { env, stdio: ["ignore", "ignore", "pipe"] }),
  );
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((r) => child.on("exit", r));
  const started = startedMs(child.pid);
  let client;
  try {
    await waitFor(
      "the DevTools port",
      async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
      20000,
      20,
    );
    client = await connectCdp(port);
    const target = await waitFor(
      "the main page",
      async () =>
        (await client.targets()).find((t) => labelOfUrl(t.url) === "main"),
      20000,
      20,
    );
    const page = client.page(target);
    const timing = await page.evaluate(pageTiming);
    const pids = tree(child.pid);
    const renderers = pids.filter((pid) => {
      try {
        return fs
          .readFileSync(`/proc/${pid}/cmdline`, "utf8")
          .includes("--type=renderer");
      } catch {
        return false;
      }
    });
    // CPU by thread (host and renderer), summed over the threads of one name.
    const threads = {};
    for (const [kind, list] of [
      ["host", [child.pid]],
      ["renderer", renderers],
    ])
      for (const pid of list)
        for (const t of threadsOf(pid)) {
          const key = `cpu: ${kind} ${t.name}`;
          threads[key] =
            (threads[key] ?? 0) + (t.ticks * 1000) / ticksPerSecond;
        }
    const cpu = {
      threads,
      host: cpuMs(child.pid),
      renderer: renderers.reduce((sum, pid) => sum + cpuMs(pid), 0),
      tree: pids.reduce((sum, pid) => sum + cpuMs(pid), 0),
    };
    // The host's instants arrive on standard error a little after the paint at most.
    await sleep(300);
    return { started, timing, cpu, stderr };
  } finally {
    client?.close();
    child.kill("SIGTERM");
    await Promise.race([exited, sleep(10000)]);
    if (child.exitCode === null) child.kill("SIGKILL");
  }
}

// The rows of one run: [name, ms since the process's start].
function rowsOf({ started, timing, cpu, stderr }) {
  const rows = [];
  const seen = new Set();
  const paint = timing.origin + timing.fcp;
  for (const m of stderr.matchAll(/^start-up: (.+) (\d+(?:\.\d+)?)$/gm)) {
    const name = m[1].replace(/-[\w-]{8}\.(js|css)/, ".$1");
    const at = Number(m[2]);
    // The page server's requests and answers up to the paint, the other pages' loads not at all.
    if (/^(request|answer) /.test(name) && at > paint) continue;
    if (/^load (started|finished) (?!main$)/.test(name)) continue;
    if (seen.has(name)) continue;
    seen.add(name);
    rows.push([`host: ${name}`, at - started]);
  }
  const page = (name, ms) =>
    ms != null && rows.push([`page: ${name}`, timing.origin + ms - started]);
  page("time origin", 0);
  page("document response end", timing.responseEnd);
  for (const r of timing.resources) {
    const name = r.name.replace(/-[\w-]{8}\.(js|css)$/, ".$1");
    page(`${name} end`, r.end);
  }
  page("dom interactive", timing.domInteractive);
  page("dom content loaded", timing.domContentLoaded);
  page("first contentful paint", timing.fcp);
  rows.sort((a, b) => a[1] - b[1]);
  rows.push(["cpu: host to paint", cpu.host]);
  rows.push(["cpu: renderer to paint", cpu.renderer]);
  rows.push(["cpu: tree to paint", cpu.tree]);
  if (flag("threads"))
    for (const [name, ms] of Object.entries(cpu.threads))
      if (ms > 0) rows.push([`${name} to paint`, ms]);
  return rows;
}

const dirsOnce = makeEnvironmentDirs();
const desktop = await startDesktop(dirsOnce);
const all = [];
try {
  for (let i = 0; i < runs; i += 1) {
    const dirs = flag("same-profile") ? dirsOnce : makeEnvironmentDirs();
    const rows = rowsOf(await oneRun(desktop.env, dirs));
    all.push(rows);
    if (!flag("quiet") && !flag("json")) {
      const fcp = rows.find(([n]) => n === "page: first contentful paint");
      console.log(`run ${i + 1}: day page painted ${Math.round(fcp[1])} ms`);
    }
    if (!flag("same-profile"))
      fs.rmSync(dirs.root, { recursive: true, force: true });
    await sleep(1000);
  }
} finally {
  desktop.stop();
}

// Median and spread of each row over the runs, in the order of the first run.
const names = [];
for (const rows of all)
  for (const [n] of rows) if (!names.includes(n)) names.push(n);
const summary = names.map((name) => {
  const values = all
    .map((rows) => rows.find(([n]) => n === name)?.[1])
    .filter((v) => v !== undefined)
    .sort((a, b) => a - b);
  return {
    name,
    median: values[Math.floor(values.length / 2)],
    min: values[0],
    max: values.at(-1),
    runs: values.length,
  };
});
const order = (s) => (s.name.startsWith("cpu:") ? Infinity : s.median);
summary.sort((a, b) => order(a) - order(b));
if (flag("json")) {
  console.log(JSON.stringify({ runs: all, summary }, null, 1));
} else {
  console.log(`\n${"".padEnd(52)} median    min    max  (ms, ${runs} runs)`);
  for (const s of summary)
    console.log(
      `${s.name.padEnd(52)} ${[s.median, s.min, s.max]
        .map((v) => String(Math.round(v)).padStart(6))
        .join(" ")}${s.runs < runs ? `  (${s.runs} runs)` : ""}`,
    );
}
process.exit(0);
