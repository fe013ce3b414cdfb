// End-to-end harness: starts the real program (build/test/salvek) in a fresh, isolated desktop and
// drives its pages over the DevTools protocol. See tests/e2e/README.md.
import { spawn, execFile } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const execFileP = promisify(execFile);
export const repoRoot = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  "../../..",
);
const require = createRequire(path.join(repoRoot, "web", "package.json"));
const { chromium } = require("playwright-core");

/** Window labels and the query flag that marks each one's page address. */
export const windowFlags = {
  main: null,
  strict: "strictWidget",
  ring: "ringWidget",
  checkpoint: "checkpoint",
  coaching: "coaching",
  "go-hint": "goHint",
  pause: "pauseWidget",
};
export const labels = Object.keys(windowFlags);

/** The null sink of start({ audio: true }) and its sample rate. */
export const AUDIO_SINK = "salvek_sink";
export const AUDIO_RATE = 48000;

/** The label of the window showing `url`, from its query flag. */
export function labelOfUrl(url) {
  let params;
  try {
    params = new URL(url).searchParams;
  } catch {
    return null;
  }
  for (const [label, flag] of Object.entries(windowFlags)) {
    if (flag && params.get(flag) === "true") return label;
  }
  return [...params.keys()].length === 0 ? "main" : null;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Stores an outcome of the onboarding tour before any page script runs, unless one is stored.
export const TOUR_DONE_SCRIPT =
  "try { if (!localStorage.getItem('salvek.onboarding.v1')) localStorage.setItem('salvek.onboarding.v1', " +
  "JSON.stringify({ status: 'skipped', at: 0 })); } catch (e) {}";

// The same, with the pages' own storage path reachable (`__salvekStorage`): a test that writes what a
// page would write goes through it, so that the host's keeper holds the value as it would in use.
export const STORAGE_HOOK_SCRIPT =
  TOUR_DONE_SCRIPT + " window.__SALVEK_TEST_STORAGE__ = true;";

// Everything a start() spawned, so that a test process that dies early leaves no desktop behind.
const live = new Set();
function track(proc) {
  live.add(proc);
  proc.on("exit", () => live.delete(proc));
  return proc;
}
function killAll() {
  for (const p of live) {
    try {
      p.kill("SIGKILL");
    } catch {
      /* gone */
    }
  }
}
process.on("exit", killAll);
for (const sig of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(sig, () => {
    killAll();
    process.exit(128 + os.constants.signals[sig]);
  });
}

/** Polls fn until it gives a truthy value (returned) or the time is up; errors of fn count as "not yet". */
export async function waitFor(what, fn, timeoutMs = 20000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (err) {
      last = err;
    }
    await sleep(stepMs);
  }
  throw new Error(
    `timed out waiting for ${what}${last ? `: ${last.message}` : ""}`,
  );
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

function hasCommand(cmd) {
  return (process.env.PATH || "").split(":").some((d) => {
    try {
      fs.accessSync(path.join(d, cmd), fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

/** Starts Xvfb on a free display (it picks one and tells us through -displayfd). */
export async function startXvfb(screen) {
  const proc = track(
    spawn(
      "Xvfb",
      [
        "-displayfd",
        "3",
        "-screen",
        "0",
        screen,
        "-nolisten",
        "tcp",
        "-noreset",
      ],
      {
        stdio: ["ignore", "ignore", "ignore", "pipe"],
      },
    ),
  );
  const display = await new Promise((resolve, reject) => {
    let text = "";
    proc.stdio[3].on("data", (d) => {
      text += d.toString();
      if (text.includes("\n")) resolve(":" + text.trim());
    });
    proc.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
    // unref: once started, this timer must not keep the test process alive
    setTimeout(() => reject(new Error("Xvfb did not start")), 10000).unref();
  });
  return { proc, display };
}

/**
 * A nested X server (Xephyr) on a free display, in a window of `hostDisplay`: its screen can be resized
 * with `xrandr -s` (Xvfb's cannot), from `screen` ('1920x1080') to any size up to the host's.
 */
export async function startXephyr(hostDisplay, screen) {
  const proc = track(
    spawn(
      "Xephyr",
      [
        "-displayfd",
        "3",
        "-screen",
        screen,
        "-resizeable",
        "-no-host-grab",
        "-nolisten",
        "tcp",
        "-noreset",
      ],
      {
        env: { ...process.env, DISPLAY: hostDisplay },
        stdio: ["ignore", "ignore", "ignore", "pipe"],
      },
    ),
  );
  const display = await new Promise((resolve, reject) => {
    let text = "";
    proc.stdio[3].on("data", (d) => {
      text += d.toString();
      if (text.includes("\n")) resolve(":" + text.trim());
    });
    proc.on("exit", (code) => reject(new Error(`Xephyr ended with ${code}`)));
    setTimeout(() => reject(new Error("Xephyr did not start")), 10000).unref();
  });
  return { proc, display };
}

export async function startDbus(env) {
  const proc = track(
    spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
      env,
      stdio: ["ignore", "pipe", "ignore"],
    }),
  );
  const address = await new Promise((resolve, reject) => {
    let text = "";
    proc.stdout.on("data", (d) => {
      text += d.toString();
      if (text.includes("\n")) resolve(text.split("\n")[0].trim());
    });
    proc.on("exit", (code) =>
      reject(new Error(`dbus-daemon ended with ${code}`)),
    );
    // unref: once started, this timer must not keep the test process alive
    setTimeout(
      () => reject(new Error("dbus-daemon did not start")),
      10000,
    ).unref();
  });
  return { proc, address };
}

/** Makes a fresh home with XDG folders and a stub opener that logs every argument vector. */
export function makeEnvironmentDirs() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "salvek-e2e-"));
  const dirs = {
    root,
    home: path.join(root, "home"),
    data: path.join(root, "data"),
    config: path.join(root, "config"),
    cache: path.join(root, "cache"),
    runtime: path.join(root, "runtime"),
    bin: path.join(root, "bin"),
    openerLog: path.join(root, "opened.log"),
  };
  for (const d of [
    dirs.home,
    dirs.data,
    dirs.config,
    dirs.cache,
    dirs.runtime,
    dirs.bin,
  ])
    fs.mkdirSync(d, { recursive: true });
  fs.chmodSync(dirs.runtime, 0o700);
  // One line per call; the arguments separated by the unit separator (\037).
  const stub = `#!/bin/sh\nfor a in "$@"; do printf '%s\\037' "$a"; done >> '${dirs.openerLog}'\nprintf '\\n' >> '${dirs.openerLog}'\n`;
  fs.writeFileSync(path.join(dirs.bin, "xdg-open"), stub, { mode: 0o755 });
  return dirs;
}

/** The environment of everything started on the desktop: the fresh folders, the stub opener, the display. */
export function desktopEnvironment(dirs, display) {
  return {
    PATH: `${dirs.bin}:${process.env.PATH}`,
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    DISPLAY: display,
    LANG: "C.UTF-8",
    QT_QPA_PLATFORM: "xcb",
  };
}

/**
 * Starts the program in a fresh isolated desktop.
 * opts:
 *   args: extra program arguments (e.g. ['--autostart'])
 *   tray: true to run a tray host (tint2)
 *   notifications: true to run a notification daemon (dunst)
 *   compositor: true to run xcompmgr (transparent windows are black without one)
 *   audio: true to run a sound server whose only output is a null sink (see app.recordAudio)
 *   screen: Xvfb screen, default '1920x1080x24'
 *   nested: true to run the desktop in a nested X server (Xephyr) whose screen `xrandr -s` resizes
 *   env: extra environment (e.g. { QT_SCALE_FACTOR: '1.5' })
 *   dirs: the `dirs` of an earlier run to start again on the same data (see stop({ keepDirs }))
 *   hideDirs: folders made empty for the program only (a private mount namespace; needs root)
 *   readOnlyDirs: folders made read-only for the program only (the same namespace; needs root)
 *   fullDirs: folders made empty and full for the program only: a 64 KiB tmpfs filled up (the same
 *     namespace; needs root)
 *   waitForPages: default true: resolves once all seven pages have loaded
 *   reminders: true to let the schedule ticker present due reminders from the start (default: held until
 *     a test sends "__test_hold_reminders" {held: false})
 *   tour: true to let the onboarding tour start on a fresh profile (by default an outcome is stored
 *     before the pages run, through SALVEK_TEST_PAGE_SCRIPT)
 *   adhan: true to let the main page's prayer screen take over at real adhans, and the countdown widgets
 *     count real wind-downs, from the start (default: held until a test calls app.holdAdhan(false), so the
 *     default place's prayers never reach a test about something else; previews are never held)
 *   program: default build/test/salvek
 *   session: instead of Xvfb and openbox, async ({ dirs, env, track }) => { procs, env }: starts another
 *     desktop's compositor on the test's bus and gives the variables of its session (DISPLAY,
 *     WAYLAND_DISPLAY, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP); QT_QPA_PLATFORM is not set
 */
export async function start(opts = {}) {
  const program =
    opts.program ??
    process.env.SALVEK_E2E_PROGRAM ??
    path.join(repoRoot, "build", "test", "salvek");
  if (!fs.existsSync(program))
    throw new Error(`${program} is missing: run scripts/build.sh`);
  const dirs = opts.dirs ?? makeEnvironmentDirs();
  const helpers = [];
  let baseEnv;
  // The X server the program talks to (none on a session's own compositor).
  let xServer = null;
  if (opts.session) {
    // Another desktop (tests/desktops): its compositor starts on the bus and says which displays it
    // serves; the program chooses its windowing platform itself, as in a user's session.
    baseEnv = desktopEnvironment(dirs, "");
    delete baseEnv.DISPLAY;
    delete baseEnv.QT_QPA_PLATFORM;
    const { proc: dbus, address } = await startDbus(baseEnv);
    helpers.push(dbus);
    baseEnv.DBUS_SESSION_BUS_ADDRESS = address;
    let session;
    try {
      session = await opts.session({ dirs, env: baseEnv, track });
    } catch (err) {
      dbus.kill("SIGTERM");
      throw err;
    }
    helpers.push(...session.procs);
    Object.assign(baseEnv, session.env);
  } else {
    const { proc: xvfb, display: xvfbDisplay } = await startXvfb(
      opts.nested ? "2560x1600x24" : (opts.screen ?? "1920x1080x24"),
    );
    helpers.push(xvfb);
    xServer = xvfb;
    let screenDisplay = xvfbDisplay;
    if (opts.nested) {
      const nested = await startXephyr(
        xvfbDisplay,
        (opts.screen ?? "1920x1080x24").split("x").slice(0, 2).join("x"),
      );
      helpers.push(nested.proc);
      xServer = nested.proc;
      screenDisplay = nested.display;
    }
    baseEnv = desktopEnvironment(dirs, screenDisplay);
    const { proc: dbus, address } = await startDbus(baseEnv);
    helpers.push(dbus);
    baseEnv.DBUS_SESSION_BUS_ADDRESS = address;
  }
  const display = baseEnv.DISPLAY;

  const desktop = (cmd, args = []) => {
    if (!hasCommand(cmd)) throw new Error(`${cmd} is not installed`);
    const p = track(spawn(cmd, args, { env: baseEnv, stdio: "ignore" }));
    helpers.push(p);
    return p;
  };
  if (!opts.session) desktop("openbox", ["--sm-disable"]);
  // A Wayland session without XWayland has no X window manager to wait for.
  await waitFor("the window manager", async () => {
    if (!baseEnv.DISPLAY) return true;
    const { stdout } = await execFileP(
      "xprop",
      ["-root", "_NET_SUPPORTING_WM_CHECK"],
      { env: baseEnv },
    );
    return /window id/.test(stdout);
  }).catch((err) => {
    for (const h of helpers) h.kill("SIGTERM");
    throw err;
  });
  if (opts.compositor) desktop("xcompmgr");
  if (opts.tray) {
    desktop("tint2");
    // The panel reserves its strip (the work area shrinks) and takes the tray selection; the program
    // must find both when it starts, or it places widgets against the whole screen.
    const [w, h] = (opts.screen ?? "1920x1080x24").split("x").map(Number);
    await waitFor(
      "the panel",
      async () => {
        const { stdout } = await execFileP(
          "xprop",
          ["-root", "_NET_WORKAREA"],
          { env: baseEnv },
        );
        const m = stdout.match(/= (\d+), (\d+), (\d+), (\d+)/);
        if (!m || (+m[3] === w && +m[4] === h)) return false;
        const owner = await execFileP(
          "xprop",
          ["-root", "_NET_SUPPORTING_WM_CHECK"],
          { env: baseEnv },
        );
        return Boolean(owner.stdout);
      },
      10000,
    );
    await sleep(300);
  }
  if (opts.notifications) desktop("dunst");
  if (opts.audio) {
    // A private sound server whose one output is a null sink: what the program plays can be recorded
    // from the sink's monitor. Clients reach it by its socket only.
    const socket = path.join(dirs.runtime, "pulse-native");
    desktop("pulseaudio", [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--disable-shm=true",
      "--use-pid-file=false",
      "-L",
      `module-null-sink sink_name=${AUDIO_SINK} rate=${AUDIO_RATE} channels=1`,
      "-L",
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    ]);
    baseEnv.PULSE_SERVER = `unix:${socket}`;
    await waitFor("the sound server", async () => {
      try {
        await execFileP("pactl", ["list", "short", "sinks"], { env: baseEnv });
        return true;
      } catch {
        return false;
      }
    });
  }

  const port = await freePort();
  const env = {
    ...baseEnv,
    // The main page hands the day's real reminders to the host at start; held, they never present a
    // widget or the focus during a test that does not ask for them.
    ...(opts.reminders ? {} : { SALVEK_TEST_HOLD_REMINDERS: "1" }),
    // A fresh profile's first visible start opens the onboarding tour over the main window; with an
    // outcome stored before the page runs it stays away unless a test asks for it (`tour: true`).
    ...(opts.tour ? {} : { SALVEK_TEST_PAGE_SCRIPT: TOUR_DONE_SCRIPT }),
    // Likewise the prayer screen: a real adhan of the default place never takes over the main window.
    ...(opts.adhan ? {} : { SALVEK_TEST_HOLD_ADHAN: "1" }),
    ...(opts.env ?? {}),
    SALVEK_DEVTOOLS_PORT: String(port),
  };
  let command = program;
  let args = opts.args ?? [];
  if (
    opts.hideDirs?.length ||
    opts.readOnlyDirs?.length ||
    opts.fullDirs?.length
  ) {
    // A private mount namespace, for this process only: an empty tmpfs over each hidden folder, each
    // read-only folder bound onto itself read-only (root cannot write there either), and a small tmpfs
    // over each full folder, filled until no block is left.
    const script =
      'for d in "$@"; do case "$d" in --) shift; break;; ro:*) p="${d#ro:}"; mount --bind "$p" "$p" && mount -o remount,bind,ro "$p";; full:*) p="${d#full:}"; mount -t tmpfs -o size=64k none "$p" && { dd if=/dev/zero of="$p/.filler" bs=4096 2>/dev/null; true; };; *) mount -t tmpfs none "$d";; esac; shift; done; exec "$@"';
    args = [
      "--mount",
      "--",
      "sh",
      "-c",
      script,
      "sh",
      ...(opts.hideDirs ?? []),
      ...(opts.readOnlyDirs ?? []).map((d) => `ro:${d}`),
      ...(opts.fullDirs ?? []).map((d) => `full:${d}`),
      "--",
      program,
      ...args,
    ];
    command = "unshare";
  }
  const child = track(
    spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] }),
  );
  let output = "";
  child.stdout.on("data", (d) => (output += d.toString()));
  child.stderr.on("data", (d) => (output += d.toString()));
  const exited = new Promise((resolve) =>
    child.on("exit", (code, signal) =>
      resolve(signal ? 128 + os.constants.signals[signal] : code),
    ),
  );
  let exitCode = null;
  exited.then((c) => (exitCode = c));

  const app = {
    dirs,
    env,
    display,
    port,
    pid: child.pid,
    /** The id of the desktop's X server (ending it ends the display under the program). */
    xServerPid: xServer?.pid,
    browser: null,
    pages: {},
    /** Everything the program wrote to stdout and stderr so far. */
    output: () => output,
    exited,
    exitCode: () => exitCode,
  };

  /** Waits until a window with this exact title is mapped; resolves with its id. */
  app.waitForMappedWindow = (title, timeoutMs = 20000) =>
    waitFor(
      `window "${title}" mapped`,
      async () => {
        if (exitCode !== null)
          throw new Error(`program ended with ${exitCode}:\n${output}`);
        for (const id of await app.windowIds(title))
          if (await app.isMapped(id)) return id;
        return null;
      },
      timeoutMs,
    );

  /** Finds every window's page by its query flag; waits until all seven (or `count`) are there. */
  app.refreshPages = async (count = labels.length) => {
    await waitFor(`${count} pages`, async () => {
      const pages = app.browser.contexts().flatMap((c) => c.pages());
      const found = {};
      for (const p of pages) {
        const label = labelOfUrl(p.url());
        if (label) found[label] = p;
      }
      if (Object.keys(found).length < count) return false;
      app.pages = found;
      return true;
    });
    return app.pages;
  };
  app.page = (label) => {
    const p = app.pages[label];
    if (!p) throw new Error(`no page for window ${label}`);
    return p;
  };
  /** Runs `fn(arg)` in the window's page. */
  app.evaluate = (label, fn, arg) => app.page(label).evaluate(fn, arg);
  /** Calls a host command from the window's page; resolves with the reply value, rejects with the host's text. */
  app.invoke = async (label, name, args) => {
    const r = await app.tryInvoke(label, name, args);
    if (!r.ok) throw new Error(r.error);
    return r.value;
  };
  /** The same, as { ok, value } or { ok: false, error }. */
  app.tryInvoke = (label, name, args) =>
    app.evaluate(
      label,
      async ([n, a]) => {
        try {
          const text = await window.__SALVEK_BRIDGE__.invoke(
            n,
            JSON.stringify(a ?? {}),
          );
          return { ok: true, value: text === "" ? null : JSON.parse(text) };
        } catch (e) {
          return {
            ok: false,
            error: e instanceof Error ? e.message : String(e),
          };
        }
      },
      [name, args],
    );
  /**
   * Holds or releases the main page's prayer screen at real adhans and the widgets' real wind-downs: the
   * host keeps the answer a reloaded page asks for, and the loaded pages hear it at once.
   */
  app.holdAdhan = async (held) => {
    await app.invoke("main", "__test_hold_adhan", { held });
    for (const label of ["main", "strict", "ring"])
      await app.evaluate(
        label,
        (h) =>
          window.dispatchEvent(
            new CustomEvent("salvek-test-adhan-hold", { detail: h }),
          ),
        held,
      );
  };
  /** Starts recording host events that reach the window's page (all names). */
  app.recordEvents = (label) =>
    app.evaluate(label, () => {
      if (window.__e2eEvents) return;
      window.__e2eEvents = [];
      window.__SALVEK_BRIDGE__.onEvent((name, payload) =>
        window.__e2eEvents.push({ name, payload: JSON.parse(payload) }),
      );
    });
  /** The recorded events of that name (all when no name). */
  app.events = (label, name) =>
    app.evaluate(
      label,
      (n) => (window.__e2eEvents ?? []).filter((e) => !n || e.name === n),
      name ?? null,
    );
  /** Waits until the window's page recorded an event of that name; returns the list. */
  app.waitForEvent = (label, name, timeoutMs = 5000) =>
    waitFor(
      `event ${name} in ${label}`,
      async () => {
        const list = await app.events(label, name);
        return list.length ? list : null;
      },
      timeoutMs,
    );
  /** Argument vectors the stub opener was called with, in order. */
  app.openedUrls = () => {
    if (!fs.existsSync(dirs.openerLog)) return [];
    return fs
      .readFileSync(dirs.openerLog, "utf8")
      .split("\n")
      .filter((l) => l.length)
      .map((l) => l.split("\x1f").slice(0, -1));
  };
  /**
   * Drops the DevTools connection (pages attached to DevTools count as visible, so a test of what
   * hidden pages do must run without it); reconnect() attaches again and finds the pages anew.
   */
  app.disconnect = async () => {
    await app.browser?.close();
    app.browser = null;
    app.pages = {};
  };
  app.reconnect = async () => {
    app.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, {
      noDefaults: true,
    });
    await app.refreshPages();
  };
  /** Element.checkVisibility for Chromium 102, so actionability checks of playwright work. */
  app.polyfill = (label) => app.evaluate(label, polyfillSource);

  /** Runs an X tool (xprop, xdotool, wmctrl, xwininfo) on the program's display; resolves with stdout. */
  app.x = async (cmd, ...args) =>
    (await execFileP(cmd, args, { env: baseEnv })).stdout;
  /**
   * Records the null sink (start({ audio: true })) until stop(). Resolves once samples arrive with
   * { startedAt, stop }: startedAt is the wall-clock time (ms) of the first sample; stop() resolves
   * with the mono samples (Int16Array, AUDIO_RATE per second).
   */
  app.recordAudio = () =>
    new Promise((resolve, reject) => {
      const rec = track(
        spawn(
          "parec",
          [
            `--device=${AUDIO_SINK}.monitor`,
            "--format=s16le",
            `--rate=${AUDIO_RATE}`,
            "--channels=1",
            "--latency-msec=20",
            "--raw",
          ],
          { env: baseEnv, stdio: ["ignore", "pipe", "ignore"] },
        ),
      );
      const chunks = [];
      let startedAt = null;
      rec.on("error", reject);
      rec.stdout.on("data", (chunk) => {
        if (startedAt === null) {
          startedAt = Date.now() - (chunk.length / 2 / AUDIO_RATE) * 1000;
          resolve({
            startedAt,
            stop: () =>
              new Promise((done) => {
                rec.on("close", () => {
                  // a copy of its own, so that the samples start on an even byte
                  const bytes = new Uint8Array(Buffer.concat(chunks));
                  done(new Int16Array(bytes.buffer, 0, bytes.length >> 1));
                });
                rec.kill("SIGTERM");
              }),
          });
        }
        chunks.push(chunk);
      });
    });
  /** X window ids of the program's windows (mapped or not), by exact title. */
  app.windowIds = async (title) => {
    try {
      const out = await app.x(
        "xdotool",
        "search",
        "--pid",
        String(child.pid),
        "--name",
        ".",
      );
      const ids = out.split("\n").filter(Boolean);
      if (title === undefined) return ids;
      const named = [];
      for (const id of ids)
        if ((await app.windowTitle(id)) === title) named.push(id);
      return named;
    } catch {
      return [];
    }
  };
  /** _NET_WM_NAME of a window (UTF-8), or null. */
  app.windowTitle = async (id) => {
    const out = await app.x("xprop", "-id", id, "_NET_WM_NAME");
    const m = out.match(/= "(.*)"\s*$/);
    return m ? JSON.parse(`"${m[1]}"`) : null;
  };
  /** One property of a window as xprop prints it. */
  app.xprop = (id, prop) => app.x("xprop", "-id", id, prop);
  /** True when the window is mapped and viewable. */
  app.isMapped = async (id) =>
    /Map State: IsViewable/.test(await app.x("xwininfo", "-id", id));
  /** wmctrl -l -G: the managed (mapped) windows with geometry. */
  app.wmList = async () =>
    (await app.x("wmctrl", "-l", "-G", "-p"))
      .split("\n")
      .filter(Boolean)
      .map((line) => {
        const [id, desktop, pid, x, y, w, h, , ...title] = line.split(/\s+/);
        return {
          id,
          desktop: +desktop,
          pid: +pid,
          x: +x,
          y: +y,
          width: +w,
          height: +h,
          title: title.join(" "),
        };
      });

  /**
   * Ends the program with SIGTERM (a clean quit) and tears the desktop down. Resolves with the
   * program's exit code. keepDirs: leave the folders for a later start({ dirs }).
   */
  app.stop = async ({
    keepDirs = false,
    signal = "SIGTERM",
    timeoutMs = 20000,
  } = {}) => {
    try {
      await app.browser?.close();
    } catch {
      /* the program may be gone already */
    }
    if (exitCode === null) child.kill(signal);
    // The timer is cleared once the program has ended: a pending one would keep the test process
    // alive for the rest of its time.
    let timer;
    const timeout = new Promise((resolve) => {
      timer = setTimeout(() => resolve("timeout"), timeoutMs);
    });
    let code = await Promise.race([exited, timeout]);
    clearTimeout(timer);
    if (code === "timeout") {
      child.kill("SIGKILL");
      code = await exited;
      code = `timeout (killed: ${code})`;
    }
    for (const h of helpers.reverse()) {
      try {
        h.kill("SIGTERM");
      } catch {
        /* already gone */
      }
    }
    if (!keepDirs) fs.rmSync(dirs.root, { recursive: true, force: true });
    return code;
  };

  if (opts.devtools === false) {
    // A program that must not open the port (a release build): no connection, no pages.
    return app;
  }

  try {
    await waitFor(
      "the DevTools port",
      async () => {
        if (exitCode !== null)
          throw new Error(`program ended with ${exitCode}:\n${output}`);
        const r = await fetch(`http://127.0.0.1:${port}/json/version`);
        return r.ok;
      },
      30000,
    );
    app.browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, {
      noDefaults: true,
    });
  } catch (err) {
    await app.stop();
    throw err;
  }

  if (opts.waitForPages !== false) {
    try {
      await app.refreshPages();
      await waitFor("every page loaded", async () => {
        for (const label of labels) {
          const state = await app
            .page(label)
            .evaluate(() => document.readyState);
          if (state !== "complete") return false;
        }
        return true;
      });
      await waitFor("the bridge in every page", async () => {
        for (const label of labels) {
          const r = await app.tryInvoke(label, "plugin:window|scale_factor");
          if (r.ok === false && /not defined|undefined/.test(r.error))
            return false;
        }
        return true;
      });
    } catch (err) {
      await app.stop();
      throw new Error(`${err.message}\nprogram output:\n${output}`);
    }
  }
  return app;
}

function polyfillSource() {
  if (Element.prototype.checkVisibility) return;
  Element.prototype.checkVisibility = function checkVisibility(options = {}) {
    if (!this.isConnected) return false;
    for (let el = this; el; el = el.parentElement) {
      const style = getComputedStyle(el);
      if (style.display === "none") return false;
      if (
        (options.checkOpacity || options.opacityProperty) &&
        style.opacity === "0"
      )
        return false;
    }
    const style = getComputedStyle(this);
    if (
      (options.checkVisibilityCSS || options.visibilityProperty) &&
      style.visibility !== "visible"
    )
      return false;
    return this.getClientRects().length > 0 || style.display === "contents";
  };
}
