// Every state a user sits in, the program beside Debian's chromium showing the same built page set (run by
// hand, not a test). On one virtual desktop per size (1920 by 1080; 3840 by 2160 with the program at
// QT_SCALE_FACTOR=1.5 and the browser at a device scale factor of 1.5) the program runs first (the test
// build: its DevTools port sets the states up), then the browser (dist/ from a loopback server, seven app
// windows of the program's sizes, as bench/compare.mjs shows it); both get the same stored keys:
//   statistics          the statistics page of a day whose five prayers are recorded at the mosque
//   celebration-silver, celebration-gold
//                       the overlay over its 5.2 s from its appearance, after the statistics page's fajr is
//                       saved again at home, then at the mosque (bench/celebration.mjs's setup)
//   settings            the settings page's first tab
//   tour                the onboarding tour's first card, on a profile without its outcome
//   tour-startup        the tour's start-at-login step
//   bubble              the coaching bubble's entry, its time shown and its exit (8 s from its appearance),
//                       the ring widget counting a preview beside it (bench/coaching.mjs's setup)
//   screen-<look>       the prayer screen of an adhan two minutes past over each built-in look, its drift on,
//                       the main window full screen (bench/looks.mjs's looks)
//   screen-upload       the same over an uploaded photograph (1600 by 1200 JPEG, stored as the upload card
//                       stores one)
//   challenge           the unlock challenge over the screen, its field focused (the caret blinking)
//   record              the record dialog over the screen, opened once its five minutes have passed
//   pause               the pause window of an unlock (the main window hidden by the host)
// At 3840 by 2160 the looks and the upload only. For each state and side: CPU of the whole process tree
// in % of one core, the sum of PSS in MiB and the frames a second of the window the state shows in
// (bench/xdamage.c: the main window, the bubble's or the pause window), read `--runs` times one after the
// other over `--seconds` after `--settle` (the celebration and the bubble are shown anew for each run and
// read from their appearance over their life), with DevTools detached and the load average beside each
// reading; a table at the end, and every reading as JSON with --json. Beside the PSS, its part in pages
// mapped from files ("file": the libraries' code, which the program gives back after its start and after
// each hide, and which comes back as it runs), and "alone": the PSS with the pages of the program's own
// files (the web engine's library, its two programs) counted once each, as on a user's machine where no
// other program maps them (on a shared machine, other programs of the same engine take a share of them).
// Not in chromium (printed so):
//   pause         the host's own window at an unlock: the page learns of the unlock only from the host
//                 (it polls get_final_pause), and the host shows it and hides the main window; a browser
//                 has neither the hold nor the window.
//   tour-startup  the step asks the host whether the program starts at login and turns it on there; in a
//                 browser the step shows another text without the host.
// Start, memory open and hidden, idle, the day page, a widget counting and a settings save are
// bench/compare.mjs's.
//   node bench/states.mjs [--runs 3] [--seconds 10] [--settle 5] [--sizes fhd,4k]
//                         [--states statistics,screen-cream,...] (by default every state)
//                         [--only program|chromium] [--program path] [--json]
//                         [--shots folder] (the whole desktop once per state and side, to look at)
//                         [--where] (after each state's readings, its memory counted alone by process and
//                         by mapping, on standard error: where a state's memory goes)
// Pin it with taskset; the load average is printed beside every figure.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { aloneKib } from "./alone.mjs";
import {
  labels,
  makeEnvironmentDirs,
  repoRoot,
  waitFor,
} from "../tests/e2e/lib/harness.mjs";
import {
  builtInLooks,
  bubbleShown,
  celebrationSetup,
  connectToPages,
  countDamage,
  cpuMsSince,
  cpuTicks,
  ensureWebSocket,
  flag,
  loadAverage,
  option,
  prayerScreenShown,
  processKind,
  programOption,
  seedPrayerScreen,
  skipTour,
  startChromium,
  startDesktop,
  startProgram,
  startRingPreview,
  storeMadeUpPhotograph,
  treeOwnFilePagesKib,
  treeOwnFilePssKib,
  treePssPartsKib,
  tree,
  windowSizes,
} from "./lib.mjs";

await ensureWebSocket();

const runs = Number(option("runs", 3));
const seconds = Number(option("seconds", 10));
const settleMs = Number(option("settle", 5)) * 1000;
const only = option("only", "");
const shots = option("shots", "");
const where = flag("where");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const execFileP = promisify(execFile);

const looks = builtInLooks;
const sizes = {
  fhd: { screen: [1920, 1080], scale: 1 },
  "4k": { screen: [3840, 2160], scale: 1.5 },
};
const allStates = [
  "statistics",
  "celebration-silver",
  "celebration-gold",
  "settings",
  "tour",
  "tour-startup",
  "bubble",
  ...looks.map((l) => `screen-${l}`),
  "screen-upload",
  "challenge",
  "record",
  "pause",
];
const screenStates = new Set([
  ...looks.map((l) => `screen-${l}`),
  "screen-upload",
]);
const hostOnly = {
  pause: "the host's own window at an unlock",
  "tour-startup": "the step asks the host",
};
const wanted = new Set(option("states", allStates.join(",")).split(","));
// The two celebrations come in turn (each save changes the place the other one saves again).
if (wanted.has("celebration-silver") || wanted.has("celebration-gold"))
  for (const st of ["celebration-silver", "celebration-gold"]) wanted.add(st);
const sizeNames = option("sizes", "fhd,4k").split(",");
const inSize = (state, size) =>
  wanted.has(state) && (size === "fhd" || screenStates.has(state));

// The settings of the screen's states: a digits challenge, unlocks of five minutes, five a day.
const screenFields = {
  strictFinalMethod: "digits",
  strictFinalMinutes: 5,
  strictFinalDailyLimit: 5,
};

// ---- one reading ----

/** The frames a second of the counted window nearest in size to `[w, h]` device pixels. */
function framesOf(lines, [w, h]) {
  let best;
  for (const line of lines.split("\n")) {
    const m = /^\s*(\d+)x(\d+)\s+([\d.]+) frames\/s/.exec(line);
    if (!m) continue;
    const off = Math.abs(Number(m[1]) - w) + Math.abs(Number(m[2]) - h);
    if (!best || off < best.off) best = { off, frames: Number(m[3]) };
  }
  return best?.frames;
}

/** CPU, PSS and frames of the window of `[w, h]` device pixels over `s` seconds from now. */
async function reading(side, s, windowPx) {
  const load = loadAverage();
  const counted = countDamage(side.env, s, side.windowClass);
  const before = cpuTicks(side.pid);
  await sleep(s * 1000);
  const cpu = cpuMsSince(side.pid, before) / (10 * s);
  const parts = treePssPartsKib(side.pid);
  const ownFiles = treeOwnFilePssKib(side.pid);
  return {
    cpu,
    pss: parts.pss / 1024,
    // The same with the pages of its own files counted as a user's machine counts them, where no other
    // program maps them.
    alonePss: (parts.pss - ownFiles + treeOwnFilePagesKib(side.pid)) / 1024,
    // The PSS of the pages mapped from files (code the processes gave back and map again as it runs).
    filePss: parts.file / 1024,
    frames: framesOf(await counted, windowPx),
    // The processes of the tree by kind (the host, the engine's zygotes, renderers and utilities).
    processes: tree(side.pid)
      .map((pid) => processKind(pid, side.pid))
      .sort()
      .join(" "),
    load,
  };
}

async function shot(side, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await execFileP(
    "import",
    [
      "-window",
      "root",
      path.join(shots, `${side.size}-${side.name}-${name}.png`),
    ],
    { env: side.env },
  );
}

/** With --where: the tree's memory counted alone, by process and its largest mappings. */
function printWhere(side, state) {
  if (!where) return;
  const result = aloneKib(tree(side.pid));
  if (!result) {
    console.error(`  ${state}: page numbers not readable (root only)`);
    return;
  }
  const mib = (kib) => (kib / 1024).toFixed(1);
  const lines = [
    `  ${state} (${side.name}) as if alone ${mib(result.kib)} MiB:`,
  ];
  for (const [pid, kib] of [...result.byProcess].sort((a, b) => b[1] - a[1]))
    lines.push(
      `    ${processKind(pid, side.pid).padEnd(9)} ${mib(kib).padStart(6)}  ${[
        ...result.byMapping.get(pid),
      ]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 6)
        .map(([k, v]) => `${k} ${mib(v)}`)
        .join(", ")}`,
    );
  console.error(lines.join("\n"));
}

const readings = [];
function keep(side, state, run, r) {
  const row = { size: side.size, state, side: side.name, run, ...r };
  readings.push(row);
  const cell = (v, d) => (v === undefined ? "-" : v.toFixed(d));
  console.log(
    `${state.padEnd(20)} ${side.size.padEnd(4)} ${side.name.padEnd(9)} ${String(run).padEnd(3)} ${cell(r.cpu, 2).padStart(7)} ${cell(r.pss, 0).padStart(6)} ${cell(r.filePss, 0).padStart(5)} ${cell(r.alonePss, 0).padStart(6)} ${cell(r.frames, 1).padStart(7)}  ${r.load}  (${r.processes})`,
  );
}

// ---- the two sides ----

async function programSide(desktop, size) {
  const env = {
    ...desktop.env,
    ...(sizes[size].scale !== 1
      ? { QT_SCALE_FACTOR: String(sizes[size].scale) }
      : {}),
  };
  const { child, port } = await startProgram({ ...desktop, env });
  return {
    name: "program",
    size,
    env,
    pid: child.pid,
    port,
    windowClass: "salvek",
    // Real adhans let go: the host takes the main window full screen with the screen.
    letAdhansGo: (pages) =>
      pages.main.evaluate(() =>
        window.__SALVEK_BRIDGE__.invoke(
          "__test_hold_adhan",
          JSON.stringify({ held: false }),
        ),
      ),
    stop: async () => {
      child.kill("SIGTERM");
      await new Promise((r) => child.on("exit", r));
    },
  };
}

async function chromiumSide(desktop, size) {
  const run = await startChromium(desktop, { scale: sizes[size].scale });
  return {
    name: "chromium",
    size,
    env: desktop.env,
    pid: run.child.pid,
    port: run.port,
    windowClass: "hromium",
    async ready(pages, client) {
      await run.sizeWindows(client.browser);
      for (const label of labels) await pages[label].waitForLoad();
    },
    // No hold of real adhans in the browser's pages here: the quiet states' place has none for hours.
    letAdhansGo: () => {},
    fullScreen: (client) => run.setMainState(client.browser, "fullscreen"),
    stop: run.stop,
  };
}

// ---- the states ----

async function connect(side) {
  const { client, targets } = await connectToPages(side.port);
  const pages = Object.fromEntries(
    Object.entries(targets).map(([l, t]) => [l, client.page(t)]),
  );
  return { client, pages };
}

const arabicDigits = (text) =>
  text.replace(/[0-9]/g, (d) => "٠١٢٣٤٥٦٧٨٩"[Number(d)]);

// The photograph-like upload the looks bench stores too (bench/lib.mjs).
const storeUpload = (main) =>
  main.evaluate(storeMadeUpPhotograph, "upload-bench");

const setLook = async (main, look) => {
  await main.evaluate(
    (choice) =>
      localStorage.setItem(
        "salvek.finalBackgroundLibrary",
        JSON.stringify({ choice, pool: [], motion: true, forceMotion: true }),
      ),
    look,
  );
  await main.reload();
  await prayerScreenShown(main);
  const shown = await main.evaluate(
    () => document.querySelector("#strictFinalCard")?.dataset.finalBackground,
  );
  if (shown !== look) console.error(`  the screen shows ${shown}, not ${look}`);
};

const clickWhenThere = (page, selector, what) =>
  waitFor(what, () =>
    page.evaluate((s) => {
      const el = document.querySelector(s);
      el?.click();
      return el !== null;
    }, selector),
  );

const notInChromium = (state, size) =>
  console.log(
    `${state.padEnd(20)} ${size.padEnd(4)} chromium  not in chromium (${hostOnly[state]})`,
  );

/**
 * Measures a steady state: set up over DevTools, DevTools detached, the settling, then the readings of
 * the window of `windowPx`.
 */
async function steady(side, state, setUp, windowPx) {
  if (!inSize(state, side.size)) return;
  if (side.name === "chromium" && hostOnly[state]) {
    notInChromium(state, side.size);
    return;
  }
  try {
    const { client, pages } = await connect(side);
    await setUp(pages, client);
    client.close();
    await sleep(settleMs);
    await shot(side, state);
    for (let r = 1; r <= runs; r += 1)
      keep(side, state, r, await reading(side, seconds, windowPx()));
    printWhere(side, state);
  } catch (error) {
    console.log(
      `${state.padEnd(20)} ${side.size.padEnd(4)} ${side.name.padEnd(9)} failed: ${error.message}`,
    );
  }
}

/**
 * One run of an animation: `show` until it appears, DevTools detached, the readings over its `life`
 * seconds, then `after` (its end) before the next run.
 */
async function shownOnce(side, state, run, show, life, windowPx, after) {
  if (!inSize(state, side.size)) return;
  try {
    let { client, pages } = await connect(side);
    await show(pages);
    client.close();
    const taken = run === 1 ? sleep(1500).then(() => shot(side, state)) : null;
    keep(side, state, run, await reading(side, life, windowPx()));
    if (run === 1) printWhere(side, state);
    await taken;
    ({ client, pages } = await connect(side));
    await after(pages);
    client.close();
  } catch (error) {
    console.log(
      `${state.padEnd(20)} ${side.size.padEnd(4)} ${side.name.padEnd(9)} failed: ${error.message}`,
    );
  }
}

/** The states away from the prayer screen, in one start of the side. */
async function quietStates(side) {
  const mainWindow = windowPx(side, windowSizes.main);
  // A plan whose adhans are hours away, the day's five prayers recorded at the mosque.
  const { client, pages } = await connect(side);
  const celebration = await celebrationSetup(pages.main);
  client.close();
  await sleep(3000);
  const statistics = (pages) =>
    waitFor("the statistics page", async () => {
      await pages.main.evaluate(() =>
        document.querySelector("header nav a:nth-of-type(2)")?.click(),
      );
      return pages.main.evaluate(
        () => document.querySelector("[data-record-key]") !== null,
      );
    });
  await steady(side, "statistics", statistics, mainWindow);
  // Saved again at home (silver), then at the mosque (gold), in turn.
  for (let r = 1; r <= runs; r += 1)
    for (const [state, place] of [
      ["celebration-silver", "home"],
      ["celebration-gold", "mosque"],
    ])
      await shownOnce(
        side,
        state,
        r,
        async () => {
          await celebration.save(place);
          await waitFor("the overlay", celebration.shown, 4000, 20);
        },
        5.2,
        mainWindow,
        async () => {
          await waitFor(
            "the overlay's end",
            async () => !(await celebration.shown()),
            8000,
          );
          await sleep(2000);
        },
      );
  await steady(
    side,
    "settings",
    async (pages) => {
      await clickWhenThere(
        pages.main,
        ".header-context > button",
        "the settings button",
      );
      await waitFor("the settings page", () =>
        pages.main.evaluate(
          () => document.querySelector("#settings-panel-0") !== null,
        ),
      );
    },
    mainWindow,
  );
  const tour = async (pages) => {
    await pages.main.evaluate(() =>
      localStorage.removeItem("salvek.onboarding.v1"),
    );
    await pages.main.reload();
    await waitFor("the tour", () =>
      pages.main.evaluate(
        () => document.querySelector(".salvek-tour .tour-card h2") !== null,
      ),
    );
  };
  await steady(side, "tour", tour, mainWindow);
  await steady(
    side,
    "tour-startup",
    async (pages) => {
      // On from the tour's first card where it already shows, as a user goes: a second reload of the
      // page weighed about 70 MiB more than the step shown once.
      const shown = await pages.main.evaluate(
        () => document.querySelector(".salvek-tour .tour-card h2") !== null,
      );
      if (!shown) await tour(pages);
      await waitFor("the tour's start-at-login step", async () => {
        if (
          await pages.main.evaluate(
            () => document.querySelector(".tour-startup") !== null,
          )
        )
          return true;
        await pages.main.evaluate(() =>
          document.querySelector(".tour-card .tour-primary")?.click(),
        );
        await sleep(500);
        return false;
      });
    },
    mainWindow,
  );
  {
    // The tour's outcome stored again, the day page behind the bubble.
    const { client, pages } = await connect(side);
    await skipTour(pages.main);
    await pages.main.reload();
    await clickWhenThere(pages.main, "header nav a", "the day page's tab");
    client.close();
  }
  for (let r = 1; r <= runs; r += 1)
    await shownOnce(
      side,
      "bubble",
      r,
      async (pages) => {
        await startRingPreview(pages.main, "الظهر");
        await bubbleShown(pages.coaching);
      },
      8,
      windowPx(side, windowSizes.coaching),
      async (pages) => {
        // The preview ended and its windows gone before the next one.
        await pages.main.evaluate(() =>
          localStorage.removeItem("salvek.strictPreview"),
        );
        await sleep(6000);
      },
    );
}

/** Device pixels of a window of `[w, h]` logical pixels at the side's scale. */
const windowPx =
  (side, [w, h]) =>
  () => [
    Math.round(w * sizes[side.size].scale),
    Math.round(h * sizes[side.size].scale),
  ];
const fullScreenPx = (side) => () => sizes[side.size].screen;

/** A side just started: its windows sized, its pages loaded, the tour's outcome stored. */
async function prepare(side) {
  const { client, pages } = await connect(side);
  await side.ready?.(pages, client);
  await pages.main.waitForLoad();
  await skipTour(pages.main);
  client.close();
}

/**
 * The prayer screen of a dhuhr two minutes past over `look`, real adhans let go, the main window full
 * screen, as to a user who was there at the adhan (a later load asks the arrival question): its plan.
 */
async function showScreen(side, look, { shownMsAgo = 0 } = {}) {
  const { client, pages } = await connect(side);
  await side.fullScreen?.(client);
  if (look === "upload-bench") {
    const length = await storeUpload(pages.main);
    if (length > 3_000_000)
      console.error(
        `  the upload is ${length} characters: over the card's limit`,
      );
  }
  const plan = await seedPrayerScreen(pages, {
    background: look,
    fields: screenFields,
  });
  await side.letAdhansGo(pages);
  await pages.main.reload();
  await prayerScreenShown(pages.main);
  await pages.main.evaluate(
    ([key, ago]) => {
      const all = JSON.parse(
        localStorage.getItem("salvek.strictFinalSessions"),
      );
      all[key].arrivalPending = false;
      all[key].shownAt -= ago;
      localStorage.setItem("salvek.strictFinalSessions", JSON.stringify(all));
    },
    [plan.key, shownMsAgo],
  );
  await setLook(pages.main, look);
  client.close();
  return plan;
}

/** One look of the prayer screen, in a start of its own (as bench/looks.mjs measures it). */
async function screenState(side, look) {
  const state = look === "upload-bench" ? "screen-upload" : `screen-${look}`;
  await steady(side, state, () => showScreen(side, look), fullScreenPx(side));
}

/** The challenge, the record dialog and the pause window over the screen, in one start. */
async function overScreen(side) {
  const fullScreen = fullScreenPx(side);
  // Shown five minutes before its last load, so that the record button is there without another load
  // of the page: the record dialog is opened in the live page, as a user opens it.
  await showScreen(side, "aurora18", { shownMsAgo: 300_000 });
  await steady(
    side,
    "challenge",
    async (pages) => {
      await clickWhenThere(pages.main, ".strict-final-open", "the open button");
      await waitFor("the challenge", () =>
        pages.main.evaluate(() => {
          const input = document.querySelector(".strict-final-challenge input");
          input?.focus();
          return input !== null && document.activeElement === input;
        }),
      );
    },
    fullScreen,
  );
  await steady(
    side,
    "record",
    async (pages) => {
      // The challenge left as a user leaves it, then the record button.
      await clickWhenThere(
        pages.main,
        ".strict-final-challenge .strict-final-secondary",
        "the challenge's back button",
      );
      await clickWhenThere(
        pages.main,
        ".strict-final-record:not([disabled])",
        "the record button",
      );
      await waitFor("the record dialog", () =>
        pages.main.evaluate(
          () => document.querySelector(".prayer-entry-dialog") !== null,
        ),
      );
    },
    fullScreen,
  );
  await steady(
    side,
    "pause",
    async (pages) => {
      await setLook(pages.main, "aurora18");
      await clickWhenThere(pages.main, ".strict-final-open", "the open button");
      const digits = await waitFor("the challenge's digits", () =>
        pages.main.evaluate(() =>
          document.querySelector(".strict-final-code")?.textContent.trim(),
        ),
      );
      await pages.main.evaluate((text) => {
        const input = document.querySelector(".strict-final-challenge input");
        Object.getOwnPropertyDescriptor(
          HTMLInputElement.prototype,
          "value",
        ).set.call(input, text);
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }, arabicDigits(digits));
      await clickWhenThere(
        pages.main,
        '.strict-final-challenge button[type="submit"]:not([disabled])',
        "the challenge's submit",
      );
      await waitFor("the pause window", () =>
        pages.pause.evaluate(
          () => document.querySelector(".pause-strip strong") !== null,
        ),
      );
    },
    windowPx(side, windowSizes.pause),
  );
}

// ---- the run ----

const groups = [
  {
    states: [
      "statistics",
      "celebration-silver",
      "celebration-gold",
      "settings",
      "tour",
      "tour-startup",
      "bubble",
    ],
    run: quietStates,
  },
  ...[...looks, "upload-bench"].map((look) => ({
    states: [look === "upload-bench" ? "screen-upload" : `screen-${look}`],
    run: (side) => screenState(side, look),
  })),
  { states: ["challenge", "record", "pause"], run: overScreen },
];

const program = programOption();
if (only !== "chromium" && !fs.existsSync(program))
  throw new Error(`${program} is missing: run scripts/build.sh`);
if (!fs.existsSync(path.join(repoRoot, "dist", "index.html")))
  throw new Error("dist/ is missing: run scripts/build.sh");
console.log(
  `${"state".padEnd(20)} size side      run   CPU %    PSS  file  alone  frames  load (1, 5, 15 min)`,
);
// Each group in a start of each side, one side after the other so both meet the same load, each start
// on a desktop and profile of its own.
for (const size of sizeNames)
  for (const group of groups)
    for (const [name, start] of [
      ["program", programSide],
      ["chromium", chromiumSide],
    ]) {
      if (only && only !== name) continue;
      const states = group.states.filter((st) => inSize(st, size));
      if (states.length === 0) continue;
      if (name === "chromium" && states.every((st) => hostOnly[st])) {
        for (const st of states) notInChromium(st, size);
        continue;
      }
      const dirs = makeEnvironmentDirs();
      const [w, h] = sizes[size].screen;
      const desktop = await startDesktop(dirs, `${w}x${h}x24`);
      try {
        const side = await start(desktop, size);
        try {
          await prepare(side);
          await group.run(side);
        } finally {
          await side.stop();
        }
      } finally {
        desktop.stop();
        fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10 });
      }
    }

// The table: each state's readings on both sides (CPU % / PSS MiB / frames a second), the load beside.
const cellOf = (r) =>
  `${r.cpu.toFixed(2)} / ${r.pss.toFixed(0)} / ${r.frames === undefined ? "-" : r.frames.toFixed(1)}`;
const loadRange = (rows) => {
  const ones = rows.map((r) => Number(r.load.split(" ")[0]));
  return ones.length
    ? `${Math.min(...ones).toFixed(2)} to ${Math.max(...ones).toFixed(2)}`
    : "-";
};
console.log(
  "\n| state, size | program (CPU % / PSS MiB / frames/s) | chromium | load (1 min) |",
);
console.log("|---|---|---|---|");
for (const size of sizeNames)
  for (const state of allStates) {
    if (!inSize(state, size)) continue;
    const of = (name) =>
      readings.filter(
        (r) => r.size === size && r.state === state && r.side === name,
      );
    const p = of("program");
    const c = of("chromium");
    const chromiumCell = hostOnly[state]
      ? "not in chromium"
      : c.map(cellOf).join(", ") || "-";
    console.log(
      `| ${state} ${size} | ${p.map(cellOf).join(", ") || "-"} | ${chromiumCell} | ${loadRange([...p, ...c])} |`,
    );
  }
if (flag("json")) console.log(JSON.stringify(readings));
