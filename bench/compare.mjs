// The program against Debian's chromium showing the same pages (run by hand, not a test), one after the
// other on one virtual desktop (Xvfb, openbox, a compositor for the transparent widgets):
//   - start to the day page painted (the main page's first contentful paint against the process's start),
//   - memory: sum of PSS over the process and everything below it, once the pages have settled,
//   - idle CPU with nothing counting down (a place whose next wind-down is two hours away; the program:
//     main window hidden, as it sits in the tray; the browser: its main window minimized; read from 15 s
//     after the hide, and the CPU of those first seconds apart) and with the day page open and the ring
//     widget counting a preview (read from 15 s after the preview's start, and the CPU of those first
//     seconds apart),
//   - idle CPU with the day page left open and nothing counting (the preview ended; read from 15 s after),
//   - one settings save (a ready city through the place card) until the schedule is handed over: in the
//     program until the host's schedule store holds the new list, in the browser until the page calls a
//     stand-in bridge with it,
//   - the prayer screen of an adhan two minutes past with its default background and drift, the main
//     window full screen (the browser's too): memory and CPU from 20 s after it shows.
// The program is the test build (its DevTools port lets the bench set the states up); every figure of
// memory and CPU is taken with DevTools detached. The browser gets the built page set from a loopback
// server, seven app windows of the program's sizes, one renderer per site.
//   node bench/compare.mjs [--idle 60] [--quiet-idle 30] [--after-hide 15] (the quiet state is read from
//                          this long after the hide; the CPU until then is given apart)
//                          [--after-preview 15] (likewise the counting state after the preview's start)
//                          [--after-stop 15] [--after-screen 20] (the day page open after the preview's
//                          end, the prayer screen after it shows)
//                          [--only program|chromium] [--program path]
//                          [--verbose] (CPU by process kind on standard error) [--threads] (and
//                          by thread) [--json] [--alone] (memory also as if the tree were alone on the
//                          machine, by process kind; with --verbose the main process by mapping; root only)
//                          [--engine-gl] (the program on the engine's GL compositing, for comparison)
//                          [--env NAME=VALUE]... (more environment for the program, e.g.
//                          SALVEK_TEST_ENGINE_FLAGS="--switch" to weigh an engine switch)
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import {
  freePort,
  labels,
  makeEnvironmentDirs,
  repoRoot,
  waitFor,
} from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import { aloneKib } from "./alone.mjs";
import {
  bootEpochMs,
  connectToPages,
  cpuMsSince,
  cpuTicks,
  ensureWebSocket,
  envOptions,
  option,
  prayerScreenShown,
  programOption,
  seedPrayerScreen,
  startChromium,
  startDesktop,
  startRingPreview,
  threadsOf,
  track,
  tree,
} from "./lib.mjs";

await ensureWebSocket();

const argv = process.argv.slice(2);
const idleSeconds = Number(option("idle", 60));
const quietSeconds = Number(option("quiet-idle", 30));
const afterHideSeconds = Number(option("after-hide", 15));
const afterPreviewSeconds = Number(option("after-preview", 15));
const afterStopSeconds = Number(option("after-stop", 15));
const afterScreenSeconds = Number(option("after-screen", 20));
const only = option("only", "");
const verbose = argv.includes("--verbose");
// The program on the engine's GL path instead of software compositing (test builds only).
const engineGl = argv.includes("--engine-gl");
const extraEnv = envOptions();
const program = programOption();
const settleMs = 5000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// ---- the process tree ----

const statFields = (pid) =>
  fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
const ticksPerSecond = 100; // USER_HZ
const bootMs = bootEpochMs();
const startedMs = (pid) =>
  bootMs + (Number(statFields(pid)[19]) * 1000) / ticksPerSecond;

function pssKib(root) {
  let sum = 0;
  const byKind = {};
  for (const pid of tree(root)) {
    try {
      const kib = Number(
        /^Pss:\s+(\d+)/m.exec(
          fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"),
        )[1],
      );
      sum += kib;
      const kind = kindOf(pid, root);
      byKind[kind] = (byKind[kind] ?? 0) + kib;
    } catch {
      /* gone meanwhile */
    }
  }
  if (verbose)
    console.error(
      `  PSS: ${Object.entries(byKind)
        .map(([k, v]) => `${k} ${(v / 1024).toFixed(0)} MiB`)
        .join(", ")}`,
    );
  return sum;
}

// The tree's memory as if alone (with --alone): the sum, and by kind on standard error.
const alone = argv.includes("--alone");
function aloneTreeKib(root) {
  const result = aloneKib(tree(root));
  if (!result) {
    console.error("  as if alone: page numbers not readable (root only)");
    return undefined;
  }
  const byKind = {};
  for (const [pid, kib] of result.byProcess) {
    const kind = kindOf(pid, root);
    byKind[kind] = (byKind[kind] ?? 0) + kib;
  }
  console.error(
    `  as if alone: ${Object.entries(byKind)
      .map(([k, v]) => `${k} ${(v / 1024).toFixed(1)} MiB`)
      .join(", ")}`,
  );
  if (verbose)
    console.error(
      `  main process by mapping: ${[...(result.byMapping.get(root) ?? [])]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 10)
        .map(([k, v]) => `${k} ${(v / 1024).toFixed(1)}`)
        .join(", ")}`,
    );
  return result.kib;
}

// The kind of a process of the tree: the root, or the engine's helper by its --type switch.
const kinds = new Map();
function kindOf(pid, root) {
  if (pid === root) return "main process";
  try {
    // The browser rewrites its helpers' command lines into one text: read the switches by pattern.
    const text = fs
      .readFileSync(`/proc/${pid}/cmdline`, "utf8")
      .replaceAll("\0", " ");
    const type =
      /--type=(\S+)/.exec(text)?.[1] ??
      (/--gpu-preferences/.test(text) ? "gpu-process" : "zygote");
    const sub = /--utility-sub-type=(\S+)/.exec(text)?.[1];
    return sub ? `${type} (${sub.split(".").at(-1)})` : type;
  } catch {
    return "?";
  }
}
// CPU ticks of every thread below root, by "kind/thread name" (with --threads).
function threadTicks(root, into = new Map()) {
  for (const pid of tree(root))
    for (const { tid, name, ticks } of threadsOf(pid))
      into.set(`${pid}:${tid}`, [`${kindOf(pid, root)}/${name}`, ticks]);
  return into;
}
function printThreads(before, after, seconds) {
  const byName = {};
  for (const [key, [name, t]] of after) {
    const d = t - (before.get(key)?.[1] ?? 0);
    if (d > 0) byName[name] = (byName[name] ?? 0) + d;
  }
  console.error(
    `  threads: ${Object.entries(byName)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 12)
      .map(
        ([k, v]) =>
          `${k} ${((100 * v) / ticksPerSecond / seconds).toFixed(2)} %`,
      )
      .join(", ")}`,
  );
}
const threads = argv.includes("--threads");

async function idleCpu(root, seconds) {
  const threadsBefore = threads ? threadTicks(root) : null;
  const before = cpuTicks(root);
  const after = new Map(before);
  for (const key of before.keys())
    kinds.set(key, kindOf(Number(key.split(":")[0]), root));
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    await sleep(Math.min(1000, end - Date.now()));
    cpuTicks(root, after);
    for (const key of after.keys())
      if (!kinds.has(key))
        kinds.set(key, kindOf(Number(key.split(":")[0]), root));
  }
  if (threads) printThreads(threadsBefore, threadTicks(root), seconds);
  let ticks = 0;
  const byKind = {};
  for (const [key, t] of after) {
    const d = t - (before.get(key) ?? 0);
    ticks += d;
    const kind = kinds.get(key) ?? "?";
    byKind[kind] = (byKind[kind] ?? 0) + (100 * d) / ticksPerSecond / seconds;
  }
  if (verbose)
    console.error(
      `  ${Object.entries(byKind)
        .map(([k, v]) => `${k} ${v.toFixed(2)} %`)
        .join(", ")}`,
    );
  return (100 * ticks) / ticksPerSecond / seconds;
}

// The DevTools client and its seven pages by window label.
async function connect(port) {
  const { client, targets } = await connectToPages(port);
  const pages = Object.fromEntries(
    Object.entries(targets).map(([label, t]) => [label, client.page(t)]),
  );
  return { client, pages };
}

// The main page's first contentful paint, as wall-clock milliseconds.
const firstPaint = (page) =>
  page.evaluate(async () => {
    let fcp;
    while (!(fcp = performance.getEntriesByName("first-contentful-paint")[0]))
      await new Promise((r) => setTimeout(r, 20));
    return performance.timeOrigin + fcp.startTime;
  });

const stopPreview = (page) =>
  page.evaluate(() => localStorage.removeItem("salvek.strictPreview"));
const widgetCounts = (page) =>
  waitFor("the widget counting", () =>
    page.evaluate(() =>
      /^[1-9]\d*:\d\d$/.test(
        document.querySelector(".strict-clock")?.textContent ?? "",
      ),
    ),
  );

// One save of a ready city through the place card, from the click to the schedule handed over. `handedOver`
// runs in the page and resolves when the new schedule has reached the host (or the stand-in bridge).
async function timeSettingsSave(page, handedOver) {
  await page.evaluate(() =>
    document.querySelector(".header-context > button").click(),
  );
  await waitFor("the settings page", () =>
    page.evaluate(() => document.querySelector("#settings-panel-0") !== null),
  );
  const options = await page.evaluate(() =>
    [...document.querySelectorAll("#settingsCity option")]
      .map((o) => o.value)
      .filter(Boolean),
  );
  const current = await page.evaluate(
    () => document.querySelector("#settingsCity").value,
  );
  const value = options.find((v) => v !== current && v !== "") ?? options[0];
  await page.evaluate((v) => {
    const select = document.querySelector("#settingsCity");
    select.value = v;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  }, value);
  await sleep(300);
  return page.evaluate(
    async ([source]) => {
      const reached = (0, eval)(source);
      const before = await reached.snapshot();
      const t0 = performance.now();
      document.querySelector("#saveLocation").click();
      const deadline = t0 + 10000;
      while (performance.now() < deadline) {
        if (await reached.changed(before)) return performance.now() - t0;
        await new Promise((r) => setTimeout(r, 0));
      }
      return NaN;
    },
    [handedOver],
  );
}

// ---- the states, on either side ----

// A place whose next wind-down is about two hours away, so that "nothing counting" holds at any hour: near
// one of the default place's prayers its real wind-down would count through the quiet state. Stored
// through the main page, where the program writes it (the widgets hear it), and the main page loaded
// again to take it.
const { configWithDhuhrAt } = await loadAdhanHelper();
async function useQuietPlace(pages) {
  const { config } = configWithDhuhrAt(Date.now() + 2 * 3_600_000);
  await pages.main.evaluate(
    (c) => localStorage.setItem("salvek.config", JSON.stringify(c)),
    config,
  );
  await pages.main.reload();
}

// `side` starts its processes and sets its window states: launch() → { pid, port, started, stop },
// quiet(pages, browser), open(pages, browser), beforeSave(pages); its handedOver text is given to
// timeSettingsSave.
async function measure(side) {
  const run = await side.launch();
  let { client: browser, pages } = await connect(run.port);
  const result = {
    startMs: Math.round((await firstPaint(pages.main)) - run.started),
  };
  await side.ready?.(pages, browser);
  await useQuietPlace(pages);
  const settle = async () => {
    await browser.close();
    await sleep(settleMs);
  };
  const again = async () => {
    ({ client: browser, pages } = await connect(run.port));
  };

  // Memory and the quiet state: nothing counting, the main window out of sight. The engine does its own
  // work once after its last window is hidden (a full collection of the renderer's heap and the parking of
  // its long strings, within about 8 s): the first seconds after the hide are counted apart, and the quiet
  // state's CPU is read after them, as the program sits in the tray.
  await side.quiet(pages, browser);
  const hiddenAt = Date.now();
  const hiddenTicks = cpuTicks(run.pid);
  await sleep(500);
  // Around a real prayer of the default place its prayer screen can keep the main window shown.
  if ((await pages.main.evaluate(() => document.visibilityState)) !== "hidden")
    console.error(
      "  the main page is still visible after the hide: the quiet state is not quiet in this run",
    );
  await settle();
  result.quietPssKib = pssKib(run.pid);
  if (alone) result.quietAloneKib = aloneTreeKib(run.pid);
  await sleep(hiddenAt + afterHideSeconds * 1000 - Date.now());
  result.afterHideCpuMs = cpuMsSince(run.pid, hiddenTicks);
  result.quietCpu = await idleCpu(run.pid, quietSeconds);

  // The day page open and the ring counting a preview. A countdown's start does its own work once (the
  // ring's entry, the first coaching text's entry and exit, about 6 s, the attention tones): the first
  // seconds after the preview's start are counted apart, and the counting state is read after them.
  await again();
  await side.open(pages, browser);
  const previewAt = Date.now();
  const previewTicks = cpuTicks(run.pid);
  await startRingPreview(pages.main, "الظهر");
  await widgetCounts(pages.ring);
  await settle();
  result.pssKib = pssKib(run.pid);
  if (alone) result.aloneKib = aloneTreeKib(run.pid);
  await sleep(previewAt + afterPreviewSeconds * 1000 - Date.now());
  result.afterPreviewCpuMs = cpuMsSince(run.pid, previewTicks);
  result.countingCpu = await idleCpu(run.pid, idleSeconds);

  // The day page left open with nothing counting: the widget's preview ended, its window gone.
  await again();
  await stopPreview(pages.main);
  await settle();
  await sleep(afterStopSeconds * 1000 - settleMs);
  result.openCpu = await idleCpu(run.pid, idleSeconds);

  await again();
  await side.beforeSave?.(pages);
  result.saveMs = await timeSettingsSave(pages.main, side.handedOver);
  result.processes = tree(run.pid).length;

  // The prayer screen of an adhan two minutes past, full screen, with its default background and drift,
  // read from the settling after it shows.
  await browser.close();
  await again();
  await side.prayer(pages, browser);
  await seedPrayerScreen(pages);
  await prayerScreenShown(pages.main);
  await settle();
  await sleep(afterScreenSeconds * 1000 - settleMs);
  result.screenPssKib = pssKib(run.pid);
  result.screenCpu = await idleCpu(run.pid, idleSeconds);
  await run.stop();
  return result;
}

// The schedule as the host's store holds it: the test build's hook, or the stand-in bridge's copy.
const scheduleReached = `({
  snapshot: () => window.__SALVEK_BRIDGE__.invoke("__test_runtime_schedule", "{}"),
  changed: async (before) =>
    (await window.__SALVEK_BRIDGE__.invoke("__test_runtime_schedule", "{}")) !== before,
})`;

const invoke = (page, name, args = {}) =>
  page.evaluate(
    ([n, a]) => window.__SALVEK_BRIDGE__.invoke(n, JSON.stringify(a)),
    [name, args],
  );

const exitOf = (child) => new Promise((r) => child.on("exit", r));

const programSide = (desktop) => ({
  async launch() {
    const port = await freePort();
    const env = {
      ...desktop.env,
      SALVEK_TEST_HOLD_REMINDERS: "1",
      // The states below have no prayer screen: started within the minutes after one of the default
      // place's adhans, the program would otherwise be measured with it holding the desktop.
      SALVEK_TEST_HOLD_ADHAN: "1",
      SALVEK_DEVTOOLS_PORT: String(port),
      ...(engineGl ? { SALVEK_TEST_ENGINE_GL: "1" } : {}),
      ...extraEnv,
    };
    const child = track(
      spawn(program, [], { env, stdio: ["ignore", "ignore", "inherit"] }),
    );
    const stop = async () => {
      child.kill("SIGTERM");
      await exitOf(child);
    };
    return { pid: child.pid, port, started: startedMs(child.pid), stop };
  },
  // Hidden into the tray, as the program sits most of the day.
  quiet: (pages) => invoke(pages.main, "hide_main"),
  open: (pages) => invoke(pages.main, "__test_tray_menu", { id: "show" }),
  // Real adhans let go: the host takes the main window full screen with the screen.
  prayer: (pages) => invoke(pages.main, "__test_hold_adhan", { held: false }),
  handedOver: scheduleReached,
});

const adhanHeldInBrowser = "globalThis.__SALVEK_TEST_HOLD_ADHAN__ = true;";

// A stand-in for the host's bridge in the browser's main page, for the settings save only: every call is
// answered with null, and the schedule hand-over is kept.
const standInBridge = `(() => {
  let schedule = "";
  window.__SALVEK_BRIDGE__ = Object.freeze({
    label: "main",
    invoke: async (name, args) => {
      if (name === "sync_runtime_schedule_command") schedule = args;
      if (name === "__test_runtime_schedule") return JSON.stringify(schedule);
      if (name === "__test_adhan_held") return "true";
      return "null";
    },
    onEvent: () => () => {},
  });
})()`;

const chromiumSide = (desktop) => {
  let browserRun;
  const setMain = (browser, state) =>
    browserRun.setMainState(browser.browser, state);
  return {
    async launch() {
      browserRun = await startChromium(desktop);
      const { child, port, stop } = browserRun;
      return { pid: child.pid, port, started: startedMs(child.pid), stop };
    },
    // The program's window sizes (a second launch does not keep its own).
    async ready(pages, browser) {
      await browserRun.sizeWindows(browser.browser);
      for (const label of labels) await pages[label].waitForLoad();
      // No prayer screen at a real adhan here either (the page set's hold for a plain browser).
      for (const label of labels) {
        await pages[label].addInitScript(adhanHeldInBrowser);
        await pages[label].reload();
      }
    },
    // A browser cannot hide a window into a tray: the main window is minimized.
    quiet: (pages, browser) => setMain(browser, "minimized"),
    open: (pages, browser) => setMain(browser, "normal"),
    // The main window full screen, as the program's; the pages' scripts of the earlier DevTools
    // connections (the hold of real adhans, the stand-in bridge) went with them.
    prayer: (pages, browser) => setMain(browser, "fullscreen"),
    async beforeSave(pages) {
      await pages.main.addInitScript(standInBridge);
      await pages.main.reload();
      await waitFor("the page host", () =>
        pages.main.evaluate(
          () => document.querySelector(".header-context > button") !== null,
        ),
      );
    },
    handedOver: scheduleReached,
  };
};

// ---- the run ----

const mib = (kib) => kib / 1024;
function report(results) {
  const rows = [
    ["start to day page painted", "ms", (r) => r.startMs, 0],
    ["memory, sum of PSS (day page open)", "MiB", (r) => mib(r.pssKib), 0],
    ["memory, sum of PSS (main hidden)", "MiB", (r) => mib(r.quietPssKib), 0],
    ...(alone
      ? [
          [
            "memory as if alone (day page open)",
            "MiB",
            (r) => mib(r.aloneKib),
            0,
          ],
          [
            "memory as if alone (main hidden)",
            "MiB",
            (r) => mib(r.quietAloneKib),
            0,
          ],
        ]
      : []),
    [
      `CPU in the ${afterHideSeconds} s after the hide`,
      "ms",
      (r) => r.afterHideCpuMs,
      0,
    ],
    [
      `idle CPU, nothing counting (${quietSeconds} s)`,
      "% core",
      (r) => r.quietCpu,
      2,
    ],
    [
      `CPU in the ${afterPreviewSeconds} s after the preview's start`,
      "ms",
      (r) => r.afterPreviewCpuMs,
      0,
    ],
    [
      `idle CPU, day page + widget (${idleSeconds} s)`,
      "% core",
      (r) => r.countingCpu,
      2,
    ],
    [
      `idle CPU, day page open (${idleSeconds} s)`,
      "% core",
      (r) => r.openCpu,
      2,
    ],
    [
      `memory, sum of PSS (prayer screen)`,
      "MiB",
      (r) => mib(r.screenPssKib),
      0,
    ],
    [
      `CPU, prayer screen and drift (${idleSeconds} s)`,
      "% core",
      (r) => r.screenCpu,
      2,
    ],
    ["settings save to schedule", "ms", (r) => r.saveMs, 1],
    ["processes", "", (r) => r.processes, 0],
  ];
  const p = results.program;
  const c = results.chromium;
  const cell = (v, d) =>
    v === undefined || !Number.isFinite(v) ? "-" : v.toFixed(d);
  console.log(
    `${"".padEnd(46)}${"program".padStart(10)}${"chromium".padStart(10)}${"ratio".padStart(8)}`,
  );
  for (const [name, unit, get, d] of rows) {
    const a = p ? get(p) : undefined;
    const b = c ? get(c) : undefined;
    const ratio = a !== undefined && b ? (a / b).toFixed(2) : "-";
    console.log(
      `${`${name} ${unit ? `(${unit})` : ""}`.padEnd(46)}${cell(a, d).padStart(10)}${cell(b, d).padStart(10)}${ratio.padStart(8)}`,
    );
  }
}

if (!fs.existsSync(program))
  throw new Error(`${program} is missing: run scripts/build.sh`);
if (!fs.existsSync(path.join(repoRoot, "dist", "index.html")))
  throw new Error("dist/ is missing: run scripts/build.sh");
const dirs = makeEnvironmentDirs();
const desktop = await startDesktop(dirs);
const results = {};
try {
  if (only !== "chromium")
    results.program = await measure(programSide(desktop));
  if (only !== "program")
    results.chromium = await measure(chromiumSide(desktop));
} finally {
  desktop.stop();
  fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
}
report(results);
if (argv.includes("--json")) console.log(JSON.stringify(results));
