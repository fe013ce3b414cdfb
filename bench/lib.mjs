// What the benchmarks share: a WebSocket for the DevTools client, their options, the processes they start
// (killed when the benchmark exits), the program's process tree and the virtual desktop.
import { spawn, execFile } from "node:child_process";
import fs from "node:fs";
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
} from "../tests/e2e/lib/harness.mjs";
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

/** Xvfb, a session bus, openbox and a compositor (for the transparent widgets). */
export async function startDesktop(dirs) {
  const { proc: xvfb, display } = await startXvfb("1920x1080x24");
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
