// What the benchmarks share: a WebSocket for the DevTools client, their options, the processes they start
// (killed when the benchmark exits), the program's process tree and the virtual desktop.
import { spawn, execFile, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import {
  desktopEnvironment,
  freePort,
  labelOfUrl,
  labels,
  repoRoot,
  startDbus,
  startXvfb,
  waitFor,
  windowFlags,
} from "../tests/e2e/lib/harness.mjs";
import { loadAdhanHelper } from "../tests/e2e/lib/bundle.mjs";
import { serveFolder } from "../tests/browser/static_server.mjs";
import { connectCdp } from "./cdp.mjs";

const execFileP = promisify(execFile);

/** The DevTools client needs a WebSocket: Node 20 has it behind a switch, so the benchmark runs again with it. */
export async function ensureWebSocket() {
  if (typeof WebSocket !== "undefined") return;
  const again = spawn(
    process.execPath,
    ["--experimental-websocket", "--no-warnings", ...process.argv.slice(1)],
    { stdio: "inherit" },
  );
  again.on("exit", (code, signal) => process.exit(signal ? 1 : (code ?? 1)));
  await new Promise(() => {});
}

const argv = process.argv.slice(2);
/** The value after `--name` on the command line, or the fallback. */
export const option = (name, fallback) => {
  const i = argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
};
export const flag = (name) => argv.includes(`--${name}`);
/** The program measured: `--program path`, by default the test build. */
export const programOption = () =>
  path.resolve(
    option("program", path.join(repoRoot, "build", "test", "salvek")),
  );
/** More environment for the program: every `--env NAME=VALUE` of the command line. */
export const envOptions = () =>
  Object.fromEntries(
    argv
      .filter((a, i) => argv[i - 1] === "--env")
      .map((a) => [a.slice(0, a.indexOf("=")), a.slice(a.indexOf("=") + 1)]),
  );

const spawned = new Set();
/** Keeps a child to be killed when the benchmark exits. */
export function track(child) {
  spawned.add(child);
  child.on("exit", () => spawned.delete(child));
  return child;
}
process.on("exit", () => {
  for (const c of spawned) c.kill("SIGKILL");
});

const children = (pid) => {
  try {
    return fs
      .readdirSync(`/proc/${pid}/task`)
      .flatMap((t) =>
        fs
          .readFileSync(`/proc/${pid}/task/${t}/children`, "utf8")
          .split(" ")
          .filter(Boolean),
      )
      .map(Number);
  } catch {
    return [];
  }
};
/** A process and everything below it. */
export const tree = (pid) => [pid, ...children(pid).flatMap(tree)];

/**
 * The wall-clock time of the machine's boot in ms, against which /proc gives a process's start (its
 * `starttime` counts clock ticks since boot). /proc/stat's `btime` is whole seconds, cut down: up to a
 * second early, the same for every process until the next boot, so every start figure read against it
 * was that much too long. The boot is read instead from /proc/uptime (hundredths of a second since boot)
 * against the clock, the earliest of a few readings (each uptime is cut down to its hundredth, which
 * makes a reading late by as much).
 */
export function bootEpochMs() {
  let best = Infinity;
  for (let i = 0; i < 50; i += 1) {
    const uptime = Number(
      fs.readFileSync("/proc/uptime", "utf8").split(" ")[0],
    );
    best = Math.min(best, Date.now() - uptime * 1000);
  }
  return best;
}

/** Xvfb (by default 1920 by 1080), a session bus, openbox and a compositor (for the transparent widgets). */
export async function startDesktop(dirs, screen = "1920x1080x24") {
  const { proc: xvfb, display } = await startXvfb(screen);
  const env = desktopEnvironment(dirs, display);
  const { proc: dbus, address } = await startDbus(env);
  env.DBUS_SESSION_BUS_ADDRESS = address;
  const helpers = [xvfb, dbus];
  helpers.push(
    track(spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" })),
  );
  await waitFor("the window manager", async () =>
    /window id/.test(
      (await execFileP("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env }))
        .stdout,
    ),
  );
  helpers.push(track(spawn("xcompmgr", [], { env, stdio: "ignore" })));
  return {
    env,
    stop: () => {
      for (const h of helpers.reverse()) h.kill("SIGTERM");
    },
  };
}

/**
 * Starts the program measured on `desktop` with its DevTools port, the real adhans held and the
 * command line's `--env` settings: { child, port }.
 */
export async function startProgram(desktop) {
  const port = await freePort();
  const child = track(
    spawn(programOption(), [], {
      env: {
        ...desktop.env,
        SALVEK_TEST_HOLD_REMINDERS: "1",
        SALVEK_TEST_HOLD_ADHAN: "1",
        SALVEK_DEVTOOLS_PORT: String(port),
        ...envOptions(),
      },
      stdio: ["ignore", "ignore", "inherit"],
    }),
  );
  return { child, port };
}

/** The kind of a process below `root`: "host" for the root, else the engine's --type switch, or "zygote". */
export function processKind(pid, root) {
  if (pid === root) return "host";
  try {
    const text = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
    return /--type=([^\0\s]+)/.exec(text)?.[1] ?? "zygote";
  } catch {
    return "?";
  }
}

/** The threads of a process now: { tid, name, ticks (user + system CPU), switches (voluntary) } each. */
export function threadsOf(pid) {
  let tasks = [];
  try {
    tasks = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
  const out = [];
  for (const tid of tasks) {
    try {
      const stat = fs
        .readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8")
        .split(") ");
      const f = stat[1].split(" ");
      const status = fs.readFileSync(`/proc/${pid}/task/${tid}/status`, "utf8");
      out.push({
        tid,
        name: stat[0].slice(stat[0].indexOf("(") + 1),
        ticks: Number(f[11]) + Number(f[12]),
        switches: Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]),
      });
    } catch {
      /* gone meanwhile */
    }
  }
  return out;
}

/**
 * The DevTools client of the program (or browser) on `port`, once the port answers, and its seven page
 * targets by window label, once all are listed: { client, targets }.
 */
export async function connectToPages(port) {
  await waitFor(
    "the DevTools port",
    async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
  );
  const client = await connectCdp(port);
  const targets = await waitFor("seven pages", async () => {
    const found = {};
    for (const t of await client.targets()) {
      const label = labelOfUrl(t.url);
      if (label) found[label] = t;
    }
    return Object.keys(found).length === labels.length && found;
  });
  return { client, targets };
}

/**
 * Stores a preview the ring widget counts: ten minutes of work, then five of preparation, from now. Any
 * page may store it (every widget hears of it through its storage event).
 */
export const startRingPreview = (page, name) =>
  page.evaluate((n) => {
    // On a whole second, as a real plan's instants are whole minutes: the widget's clock then turns
    // with the day page's countdown, as it does for a real wind-down.
    const now = Math.floor(Date.now() / 1000) * 1000;
    localStorage.setItem(
      "salvek.strictPreview",
      JSON.stringify({
        start: now,
        ready: now + 600000,
        adhan: now + 900000,
        name: n,
        demo: true,
        variant: "ring",
      }),
    );
  }, name);

/**
 * A configuration whose dhuhr adhan came about two minutes ago (found with the program's own engine), and
 * the prayer screen's background library set to `background` with its drift on or off: stored through
 * `page` and the main page loaded again, the screen shows as soon as real adhans are let go. `fields`
 * are more settings of the configuration. Resolves with the plan of that dhuhr.
 */
export async function seedPrayerScreen(
  pages,
  { background = "aurora18", motion = true, fields = {} } = {},
) {
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const { config, plan } = configWithDhuhrAt(Date.now() - 120_000, fields);
  await pages.main.evaluate(
    ([c, library]) => {
      localStorage.setItem("salvek.config", JSON.stringify(c));
      localStorage.setItem(
        "salvek.finalBackgroundLibrary",
        JSON.stringify(library),
      );
    },
    [config, { choice: background, pool: [], motion, forceMotion: true }],
  );
  if (background.startsWith("upload-"))
    await pages.main.evaluate(storeMadeUpPhotograph, background);
  await pages.main.reload();
  return plan;
}

/**
 * Run in a page: stores a photograph-like picture made here (soft gradients, a few shapes, fine noise;
 * a 1,600 by 1,200 JPEG, as large as an upload is stored) as the uploaded background `id`; returns the
 * stored data URI's length.
 */
export function storeMadeUpPhotograph(id) {
  const canvas = document.createElement("canvas");
  canvas.width = 1600;
  canvas.height = 1200;
  const g = canvas.getContext("2d");
  const sky = g.createLinearGradient(0, 0, 0, 1200);
  sky.addColorStop(0, "#27465f");
  sky.addColorStop(0.55, "#c98d5a");
  sky.addColorStop(1, "#3b2a1f");
  g.fillStyle = sky;
  g.fillRect(0, 0, 1600, 1200);
  let seed = 46;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  for (let i = 0; i < 60; i += 1) {
    const x = random() * 1600;
    const y = 500 + random() * 700;
    const r = 40 + random() * 260;
    const blob = g.createRadialGradient(x, y, 0, x, y, r);
    blob.addColorStop(
      0,
      `hsla(${20 + random() * 120}, 40%, ${20 + random() * 40}%, 0.8)`,
    );
    blob.addColorStop(1, "hsla(0, 0%, 0%, 0)");
    g.fillStyle = blob;
    g.fillRect(x - r, y - r, 2 * r, 2 * r);
  }
  const pixels = g.getImageData(0, 0, 1600, 1200);
  for (let i = 0; i < pixels.data.length; i += 4) {
    const n = (random() - 0.5) * 24;
    pixels.data[i] += n;
    pixels.data[i + 1] += n;
    pixels.data[i + 2] += n;
  }
  g.putImageData(pixels, 0, 0);
  const image = canvas.toDataURL("image/jpeg", 0.9);
  localStorage.setItem(
    "salvek.uploadedBackgrounds",
    JSON.stringify([{ id, name: "صورة", image }]),
  );
  return image.length;
}

/** Resolves once the main page shows the prayer screen with its count running. */
export const prayerScreenShown = (page) =>
  waitFor(
    "the prayer screen",
    () =>
      page.evaluate(() =>
        /^\d+:\d\d$/.test(
          document.querySelector('[data-testid="final-route-count"]')
            ?.textContent ?? "",
        ),
      ),
    30_000,
  );

/** Per thread of the tree now: "pid:tid" → [kind/thread name, CPU ticks, voluntary switches]. */
export function threadReadings(root) {
  const out = new Map();
  for (const pid of tree(root))
    for (const t of threadsOf(pid))
      out.set(`${pid}:${t.tid}`, [
        `${processKind(pid, root)}/${t.name}`,
        t.ticks,
        t.switches,
      ]);
  return out;
}

/**
 * Prints the tree's CPU between two threadReadings `s` seconds apart, in all and by kind and thread, with
 * the wake-ups; gives the whole in per cent of a core.
 */
export function printThreadCpu(before, after, s) {
  const by = {};
  let ticks = 0;
  let wakes = 0;
  for (const [key, [name, t, w]] of after) {
    const [, t0, w0] = before.get(key) ?? [name, 0, 0];
    by[name] ??= [0, 0];
    by[name][0] += t - t0;
    by[name][1] += w - w0;
    ticks += t - t0;
    wakes += w - w0;
  }
  // USER_HZ = 100: a tick is a hundredth of a second
  const pct = (t) => (t / s).toFixed(2);
  console.log(
    `CPU ${pct(ticks)} % of a core, ${(wakes / s).toFixed(0)} wake-ups a second`,
  );
  for (const [name, [t, w]] of Object.entries(by)
    .filter(([, [t]]) => t > 0)
    .sort((a, b) => b[1][0] - a[1][0]))
    console.log(
      `  ${name.padEnd(32)} ${pct(t).padStart(6)} %  ${(w / s).toFixed(1).padStart(6)} wake-ups/s`,
    );
  return ticks / s;
}

/**
 * Counts for `seconds` the frames each window of WM_CLASS `windowClass` puts on the screen of `env`'s
 * display (bench/xdamage.c, built here on first use); resolves with its lines (size, frames a second,
 * damaged pixels a frame; with `withTimes`, each followed by a line of its frames' instants).
 */
export function countDamage(
  env,
  seconds,
  windowClass = "salvek",
  withTimes = false,
) {
  const out = path.join(repoRoot, "build", "bench", "xdamage");
  const source = path.join(repoRoot, "bench", "xdamage.c");
  if (
    !fs.existsSync(out) ||
    fs.statSync(out).mtimeMs < fs.statSync(source).mtimeMs
  ) {
    fs.mkdirSync(path.dirname(out), { recursive: true });
    execFileSync("cc", [
      "-O2",
      "-o",
      out,
      source,
      "-l:libXdamage.so.1",
      "-lX11",
    ]);
  }
  const args = [String(seconds), windowClass, ...(withTimes ? ["times"] : [])];
  const damage = spawn(out, args, {
    env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  let frames = "";
  damage.stdout.on("data", (d) => (frames += d));
  return new Promise((r) => damage.on("exit", () => r(frames.trimEnd())));
}

/**
 * Starts the program measured on `desktop` (see startProgram) and connects to its pages once the main
 * page has loaded: { child, client, pages } with the pages by window label.
 */
export async function openProgram(desktop) {
  const { child, port } = await startProgram(desktop);
  const { client, targets } = await connectToPages(port);
  const pages = Object.fromEntries(
    Object.entries(targets).map(([l, t]) => [l, client.page(t)]),
  );
  await pages.main.waitForLoad();
  return { child, client, pages };
}

/** The prayer screen's built-in looks: the two light ones, the drawn gradient and the pictures. */
export const builtInLooks = Object.freeze([
  "sage",
  "cream",
  "sunrise",
  "aurora18",
  "soft8",
  "arch16",
  "horizon17",
  "steps19",
]);

/** The machine's load average over 1, 5 and 15 minutes, as printed beside each figure. */
export const loadAverage = () =>
  fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

/** The sum of PSS over a process and everything below it, in KiB. */
export function treePssKib(root) {
  let kib = 0;
  for (const pid of tree(root)) {
    try {
      kib += Number(
        /^Pss:\s+(\d+)/m.exec(
          fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"),
        )[1],
      );
    } catch {
      /* gone meanwhile */
    }
  }
  return kib;
}

/**
 * The sum of PSS over a process and everything below it in KiB, and its parts: `file` the pages mapped
 * from files (the libraries' code, which a process gives back and maps again as it runs), `anon` and
 * `shmem` the rest.
 */
export function treePssPartsKib(root) {
  const parts = { pss: 0, anon: 0, shmem: 0, file: 0 };
  for (const pid of tree(root)) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const field = (name) =>
        Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)?.[1] ?? 0);
      parts.pss += field("Pss");
      parts.anon += field("Pss_Anon");
      parts.shmem += field("Pss_Shmem");
      parts.file += field("Pss_File");
    } catch {
      /* gone meanwhile */
    }
  }
  return parts;
}

/** The libraries only this program maps on a user's machine: the web engine's, and its own two programs. */
const ownFiles = /\/(libQt6WebEngineCore\.so[^/]*|salvek|salvek-engine)$/;

/**
 * The KiB of pages the tree maps from its own files (`ownFiles`), each page once however many of the
 * tree's processes map it. Their PSS divides each page among every process of the machine that maps it,
 * so on a machine where other programs of the same engine run (other tests, other benches) it reads
 * less than on a user's machine, where only this tree maps them; this count is what it reads there.
 */
export function treeOwnFilePagesKib(root) {
  const pages = new Set();
  const pageBytes = 4096;
  for (const pid of tree(root)) {
    let fd;
    try {
      const ranges = [];
      for (const line of fs
        .readFileSync(`/proc/${pid}/maps`, "utf8")
        .split("\n")) {
        const m = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \d+\s+(\S.*)$/.exec(
          line,
        );
        if (m && ownFiles.test(m[3]))
          ranges.push([parseInt(m[1], 16), parseInt(m[2], 16)]);
      }
      fd = fs.openSync(`/proc/${pid}/pagemap`, "r");
      for (const [start, end] of ranges) {
        const count = (end - start) / pageBytes;
        const entries = Buffer.alloc(count * 8);
        fs.readSync(fd, entries, 0, entries.length, (start / pageBytes) * 8);
        for (let i = 0; i < count; i += 1) {
          const entry = entries.readBigUInt64LE(i * 8);
          // Present, and its frame number (readable as root).
          if (entry >> 63n) pages.add(entry & ((1n << 55n) - 1n));
        }
      }
    } catch {
      /* gone meanwhile */
    } finally {
      if (fd !== undefined) fs.closeSync(fd);
    }
  }
  pages.delete(0n);
  return (pages.size * pageBytes) / 1024;
}

/** The PSS of the tree's pages mapped from its own files (`ownFiles`), in KiB. */
export function treeOwnFilePssKib(root) {
  let kib = 0;
  for (const pid of tree(root)) {
    try {
      let own = false;
      for (const line of fs
        .readFileSync(`/proc/${pid}/smaps`, "utf8")
        .split("\n")) {
        const m = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
        if (m) own = ownFiles.test(m[1]);
        else if (own) {
          const pss = /^Pss:\s+(\d+)/.exec(line);
          if (pss) kib += Number(pss[1]);
        }
      }
    } catch {
      /* gone meanwhile */
    }
  }
  return kib;
}

const statFields = (pid) =>
  fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");

/**
 * CPU ticks (user + system) of every process below root, by pid and start; processes that end
 * meanwhile keep their last reading in `into`, so a short-lived helper still counts.
 */
export function cpuTicks(root, into = new Map()) {
  for (const pid of tree(root)) {
    try {
      const f = statFields(pid);
      into.set(`${pid}:${f[19]}`, Number(f[11]) + Number(f[12]));
    } catch {
      /* gone meanwhile */
    }
  }
  return into;
}

/** CPU of the tree since a reading of cpuTicks, in ms (a tick is a hundredth of a second). */
export function cpuMsSince(root, before) {
  let ticks = 0;
  for (const [key, t] of cpuTicks(root, new Map(before)))
    ticks += t - (before.get(key) ?? 0);
  return ticks * 10;
}

/** The window sizes of the program's window table (logical pixels), for the browser's app windows. */
export const windowSizes = {
  main: [1280, 900],
  strict: [220, 90],
  ring: [300, 56],
  checkpoint: [530, 280],
  coaching: [280, 112],
  "go-hint": [235, 56],
  pause: [294, 76],
};

/**
 * Debian's chromium showing the built page set (dist/, from a loopback server) in seven app windows,
 * one renderer per site, on `desktop`, with its DevTools port: { child, port, windowOf, sizeWindows,
 * setMainState, stop }. `scale` is the device scale factor (the program's QT_SCALE_FACTOR).
 */
export async function startChromium(desktop, { scale = 1 } = {}) {
  const profile = fs.mkdtempSync(
    path.join(os.tmpdir(), "salvek-bench-chromium-"),
  );
  const flags = [
    `--user-data-dir=${profile}`,
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--password-store=basic",
    "--process-per-site",
    // No infobar over the page for a switch it does not support (--no-sandbox as root).
    "--test-type",
    ...(scale !== 1 ? [`--force-device-scale-factor=${scale}`] : []),
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
  ];
  // Nor the offer to translate the Arabic pages, which stands over the main window's corner.
  fs.mkdirSync(path.join(profile, "Default"));
  fs.writeFileSync(
    path.join(profile, "Default", "Preferences"),
    JSON.stringify({ translate: { enabled: false } }),
  );
  const server = await serveFolder(path.join(repoRoot, "dist"));
  const url = (label) =>
    `${server.url}/index.html${windowFlags[label] ? `?${windowFlags[label]}=true` : ""}`;
  const exitOf = (c) => new Promise((r) => c.on("exit", r));
  const port = await freePort();
  const [w, h] = windowSizes.main;
  const child = track(
    spawn(
      "chromium",
      [
        ...flags,
        `--remote-debugging-port=${port}`,
        `--window-size=${w},${h}`,
        `--app=${url("main")}`,
      ],
      { env: desktop.env, stdio: "ignore" },
    ),
  );
  // The other six windows: each launch hands its app window to the running browser.
  await waitFor(
    "the browser's DevTools port",
    async () => (await fetch(`http://127.0.0.1:${port}/json/version`)).ok,
  );
  for (const label of labels.filter((l) => l !== "main")) {
    const [ww, hh] = windowSizes[label];
    const launcher = spawn(
      "chromium",
      [...flags, `--window-size=${ww},${hh}`, `--app=${url(label)}`],
      { env: desktop.env, stdio: "ignore" },
    );
    await exitOf(launcher);
  }
  const windowOf = async (cdp, label) => {
    const { targetInfos } = await cdp.send("Target.getTargets");
    const target = targetInfos.find(
      (t) => t.type === "page" && labelOfUrl(t.url) === label,
    );
    return (
      await cdp.send("Browser.getWindowForTarget", {
        targetId: target.targetId,
      })
    ).windowId;
  };
  return {
    child,
    port,
    windowOf,
    // The program's window sizes (a second launch does not keep its own); `cdp` is the browser socket.
    async sizeWindows(cdp) {
      for (const label of labels) {
        const [ww, hh] = windowSizes[label];
        await cdp.send("Browser.setWindowBounds", {
          windowId: await windowOf(cdp, label),
          bounds: { width: ww, height: hh },
        });
      }
    },
    // "normal", "minimized" or "fullscreen" for the main window.
    setMainState: async (cdp, windowState) =>
      cdp.send("Browser.setWindowBounds", {
        windowId: await windowOf(cdp, "main"),
        bounds: { windowState },
      }),
    async stop() {
      child.kill("SIGTERM");
      await exitOf(child);
      await server.close();
      // The browser's helpers may still write into the profile for a moment after it has ended: a
      // profile left behind is said, not a reason to lose the figures.
      try {
        fs.rmSync(profile, {
          recursive: true,
          force: true,
          maxRetries: 50,
          retryDelay: 100,
        });
      } catch (error) {
        console.error(
          `the browser's profile ${profile} is left: ${error.message}`,
        );
      }
    },
  };
}

/** Stores an outcome of the onboarding tour, so a fresh profile's tour does not cover the window. */
export const skipTour = (main) =>
  main.evaluate(() =>
    localStorage.setItem(
      "salvek.onboarding.v1",
      JSON.stringify({ status: "skipped", at: 0 }),
    ),
  );

/**
 * The celebration's setup: the day's five prayers recorded at the mosque under a plan whose adhans are
 * hours away, on the statistics page; or (`fromDay`) a plan whose dhuhr was ten minutes ago, dhuhr not
 * recorded, on the day page. Resolves with { save(place), shown() }: save records the statistics page's
 * fajr cell again (or the day page's return prompt) at "home" or "mosque" through the record dialog,
 * which shows the celebration (silver, gold); shown() tells whether its overlay is on the page.
 */
export async function celebrationSetup(main, { fromDay = false } = {}) {
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const { config, plan } = configWithDhuhrAt(
    Date.now() + (fromDay ? -10 * 60_000 : 3 * 3600_000),
  );
  await main.evaluate(
    ([c, date, day]) => {
      localStorage.setItem("salvek.config", JSON.stringify(c));
      localStorage.setItem("salvek.trackingStart", JSON.stringify(date));
      // The onboarding tour of a fresh profile would cover the window.
      localStorage.setItem(
        "salvek.onboarding.v1",
        JSON.stringify({ status: "skipped", at: 0 }),
      );
      const records = {};
      for (const prayer of ["fajr", "dhuhr", "asr", "maghrib", "isha"]) {
        if (day && prayer === "dhuhr") continue;
        const key = `${date}:${prayer}`;
        records[key] = {
          key,
          dateKey: date,
          prayer,
          place: "mosque",
          recordedAt: Date.now(),
        };
      }
      localStorage.setItem("salvek.prayers", JSON.stringify(records));
    },
    [config, plan.dateKey, fromDay],
  );
  await main.reload();
  await main.waitForLoad();
  const cell = `[data-record-key="${plan.dateKey}:fajr"]`;
  if (!fromDay)
    await waitFor("the statistics page", async () => {
      await main.evaluate(() =>
        document.querySelector("header nav a:nth-of-type(2)")?.click(),
      );
      return main.evaluate((s) => document.querySelector(s) !== null, cell);
    });
  const shown = () =>
    main.evaluate(
      () => document.querySelector(".history-celebration") !== null,
    );
  const save = async (place) => {
    if (fromDay) {
      // The prompt of a dhuhr not yet recorded: its record taken away and the page loaded again.
      await main.evaluate((key) => {
        const records = JSON.parse(localStorage.getItem("salvek.prayers"));
        delete records[key];
        localStorage.setItem("salvek.prayers", JSON.stringify(records));
      }, plan.key);
      await main.reload();
      await main.waitForLoad();
      await waitFor("the return prompt", () =>
        main.evaluate(() => {
          const button = [
            ...document.querySelectorAll("#prayerReturnPrompt button"),
          ].find((b) => b.textContent.trim() === "صليت");
          button?.click();
          return button !== undefined;
        }),
      );
      await sleep(3000);
    } else await main.evaluate((s) => document.querySelector(s).click(), cell);
    await waitFor("the record dialog", () =>
      main.evaluate(
        () => document.querySelector(".prayer-entry-dialog select") !== null,
      ),
    );
    await main.evaluate((p) => {
      const select = document.querySelector(".prayer-entry-dialog select");
      Object.getOwnPropertyDescriptor(
        HTMLSelectElement.prototype,
        "value",
      ).set.call(select, p);
      select.dispatchEvent(new Event("change", { bubbles: true }));
      document
        .querySelector(".prayer-entry-dialog .prayer-entry-primary")
        .click();
    }, place);
  };
  return { save, shown };
}

/** Resolves once the coaching window's bubble is shown (its entry begins). */
export const bubbleShown = (coaching) =>
  waitFor(
    "the bubble",
    () =>
      coaching.evaluate(
        () =>
          document.querySelector(".coaching-bubble")?.style.visibility ===
          "visible",
      ),
    20_000,
    20,
  );

/**
 * Reads the state on the screen for `seconds`, then prints the CPU of the tree under `pid` by thread, its
 * sum of PSS and the frames each window of the desktop put on the screen.
 */
export async function printStateReadings(desktop, pid, seconds) {
  const counted = countDamage(desktop.env, seconds);
  const before = threadReadings(pid);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  printThreadCpu(before, threadReadings(pid), seconds);
  console.log(`memory, sum of PSS: ${(treePssKib(pid) / 1024).toFixed(0)} MiB`);
  console.log(
    "frames by window (size, frames a second, damaged pixels a frame):",
  );
  console.log(await counted);
}

const RECORD_PRAYERS = ["fajr", "dhuhr", "asr", "maghrib", "isha"];
const DAY_MS = 86_400_000;

/** `n` made-up prayer records, five a day, ending a month before `lastDay`, as the pages store them. */
export function madeUpRecords(n, lastDay) {
  const out = {};
  for (let i = 0; i < n; i += 1) {
    const day = Math.floor(i / 5);
    const dateKey = new Date(lastDay - (day + 30) * DAY_MS)
      .toISOString()
      .slice(0, 10);
    const key = `${dateKey}:${RECORD_PRAYERS[i % 5]}`;
    out[key] = {
      key,
      dateKey,
      prayer: RECORD_PRAYERS[i % 5],
      place: "mosque",
      recordedAt: lastDay - (day + 29) * DAY_MS,
    };
  }
  return out;
}

/** Polls `fn` in the program's main page until it holds. */
export async function untilInMain(app, fn, timeoutMs = 30_000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await app.evaluate("main", fn)) return;
    if (Date.now() > end) throw new Error(`timed out: ${fn}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
