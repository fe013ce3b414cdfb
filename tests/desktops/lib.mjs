// The program on other desktops' own compositors (headless, with XWayland), started as a user's
// session starts it: WAYLAND_DISPLAY, DISPLAY, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP, no
// QT_QPA_PLATFORM. Each desktop file runs `desktopChecks` with its compositor and its own view of the
// windows; the window manager's answers are read from what it publishes (the root window's active
// window and stacking list, the state it sets on each window, its frames' geometry), never from the
// properties the program sets itself.
import { spawn, execFile } from "node:child_process";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { labels, sleep, start, waitFor } from "../e2e/lib/harness.mjs";

const execFileP = promisify(execFile);

export const MAIN = "ولسك";
export const RING = "ولسك — الشريط الدائري";
export const COACHING = "ولسك — تذكير لطيف";
export const OTHER = "salvek-other-program";
export const SCREEN = { width: 1920, height: 1080 };

// Writes, for every program it is asked to start, whether QT_QPA_PLATFORM reached it.
function opener(dirs) {
  const log = path.join(dirs.root, "opener-env.log");
  fs.writeFileSync(
    path.join(dirs.bin, "xdg-open"),
    `#!/bin/sh\nprintf '%s %s\\n' "\${QT_QPA_PLATFORM-unset}" "$1" >> '${log}'\n`,
    { mode: 0o755 },
  );
  return log;
}

// Waits for the compositor's child to write the X display its XWayland serves.
async function displayFrom(file, proc, what) {
  return waitFor(
    `${what}'s XWayland display`,
    () => {
      if (proc.exitCode !== null)
        throw new Error(`${what} ended with ${proc.exitCode}`);
      const text = fs.existsSync(file)
        ? fs.readFileSync(file, "utf8").trim()
        : "";
      return text || null;
    },
    30000,
  );
}

/** mutter 43 (GNOME's window manager and compositor), headless with one virtual monitor. */
export async function mutterSession({ dirs, env, track }) {
  const socket = "salvek-mutter";
  const file = path.join(dirs.root, "x-display");
  const proc = track(
    spawn(
      "mutter",
      [
        "--headless",
        "--wayland",
        "--virtual-monitor",
        `${SCREEN.width}x${SCREEN.height}`,
        "--wayland-display",
        socket,
        "--",
        "sh",
        "-c",
        // It stays as long as mutter does (mutter ends when its command ends).
        `printf '%s\\n%s' "$DISPLAY" "$XAUTHORITY" > '${file}'; while kill -0 "$PPID" 2>/dev/null; do sleep 1; done`,
      ],
      { env, stdio: ["ignore", "ignore", "pipe"] },
    ),
  );
  let log = "";
  proc.stderr.on("data", (d) => (log += d.toString()));
  const [display, xauthority] = (await displayFrom(file, proc, "mutter")).split(
    "\n",
  );
  return {
    procs: [proc],
    log: () => log,
    env: {
      DISPLAY: display,
      XAUTHORITY: xauthority,
      WAYLAND_DISPLAY: socket,
      XDG_SESSION_TYPE: "wayland",
      XDG_CURRENT_DESKTOP: "GNOME",
    },
  };
}

/**
 * kwin_wayland 5.27 (Plasma's window manager and compositor) on a virtual frame buffer. Debian gives the
 * executable a file capability (CAP_SYS_RESOURCE) that a container's bounding set may lack, and then
 * the kernel refuses to run it at all: a copy without the capability runs the same code.
 */
export async function kwinSession(context) {
  return kwin(context, true);
}

/** kwin_wayland without XWayland: a Wayland session where no X display answers. */
export async function kwinWaylandOnlySession(context) {
  return kwin(context, false);
}

async function kwin({ dirs, env, track }, xwayland) {
  const socket = "salvek-kwin";
  const file = path.join(dirs.root, "x-display");
  const kwin = path.join(dirs.root, "kwin_wayland");
  fs.copyFileSync("/usr/bin/kwin_wayland", kwin);
  fs.chmodSync(kwin, 0o755);
  const proc = track(
    spawn(
      kwin,
      [
        "--virtual",
        ...(xwayland ? ["--xwayland"] : []),
        "--width",
        String(SCREEN.width),
        "--height",
        String(SCREEN.height),
        "--socket",
        socket,
        "--no-lockscreen",
        "--no-global-shortcuts",
        `sh -c 'printf %s "\${DISPLAY:-none}" > ${file}'`,
      ],
      {
        // print() of a KWin script goes to its log only with the scripting category on.
        env: { ...env, QT_LOGGING_RULES: "kwin_scripting.debug=true" },
        stdio: ["ignore", "ignore", "pipe"],
      },
    ),
  );
  let log = "";
  proc.stderr.on("data", (d) => (log += d.toString()));
  const display = await displayFrom(file, proc, "kwin_wayland");
  return {
    procs: [proc],
    log: () => log,
    env: {
      ...(display === "none" ? {} : { DISPLAY: display }),
      WAYLAND_DISPLAY: socket,
      XDG_SESSION_TYPE: "wayland",
      XDG_CURRENT_DESKTOP: "KDE",
    },
  };
}

let scriptCount = 0;
/**
 * KWin's own view of its windows, through a script it runs (its scripting interface on the bus): for
 * each window its caption, frame, keep-above, active, hidden, minimized, full screen, taskbar and pager
 * marks and its window type (its stacking order is the root window's list, which KWin keeps).
 */
export async function kwinWindows(app, session) {
  const name = `salvek-view-${++scriptCount}`;
  const marker = `SALVEK-VIEW-${scriptCount} `;
  const file = path.join(app.dirs.root, `${name}.js`);
  fs.writeFileSync(
    file,
    `const list = workspace.clientList().map((c) => ({
  caption: c.caption, x: c.frameGeometry.x, y: c.frameGeometry.y,
  width: c.frameGeometry.width, height: c.frameGeometry.height,
  keepAbove: c.keepAbove, active: c.active, hidden: c.hidden, minimized: c.minimized,
  fullScreen: c.fullScreen, skipTaskbar: c.skipTaskbar, skipPager: c.skipPager,
  utility: c.utility, normal: c.normalWindow }));
print(${JSON.stringify(marker)} + JSON.stringify(list));
`,
  );
  const bus = (objectPath, method, ...args) =>
    execFileP(
      "dbus-send",
      [
        "--session",
        "--print-reply",
        "--dest=org.kde.KWin",
        objectPath,
        method,
        ...args,
      ],
      { env: app.env },
    );
  const reply = await bus(
    "/Scripting",
    "org.kde.kwin.Scripting.loadScript",
    `string:${file}`,
    `string:${name}`,
  );
  const id = reply.stdout.match(/int32 (-?\d+)/)?.[1];
  assert.ok(
    id !== undefined && id !== "-1",
    `KWin refused the script: ${reply.stdout}`,
  );
  await bus("/Scripting", "org.kde.kwin.Scripting.start"); // runs the scripts loaded and not yet running
  const line = await waitFor("KWin's answer", () => {
    const at = session.log().lastIndexOf(marker);
    if (at < 0) return null;
    const end = session.log().indexOf("\n", at);
    return end < 0
      ? null
      : session
          .log()
          .slice(at + marker.length, end)
          .replace(/"$/, "");
  });
  await bus(
    "/Scripting",
    "org.kde.kwin.Scripting.unloadScript",
    `string:${name}`,
  ).catch(() => {});
  return JSON.parse(line.replace(/\\"/g, '"'));
}

/** What the window manager publishes about the program's mapped window of that title. */
export async function managed(app, title) {
  for (const id of await app.windowIds(title)) {
    const info = await app.x("xwininfo", "-id", id).catch(() => "");
    if (!/Map State: IsViewable/.test(info)) continue;
    const field = (n) => Number(info.match(new RegExp(`${n}:\\s+(-?\\d+)`))[1]);
    const state = await app.xprop(id, "_NET_WM_STATE").catch(() => "");
    return {
      id: Number(id),
      x: field("Absolute upper-left X"),
      y: field("Absolute upper-left Y"),
      width: field("Width"),
      height: field("Height"),
      above: state.includes("_NET_WM_STATE_ABOVE"),
      fullscreen: state.includes("_NET_WM_STATE_FULLSCREEN"),
      skipTaskbar: state.includes("_NET_WM_STATE_SKIP_TASKBAR"),
      skipPager: state.includes("_NET_WM_STATE_SKIP_PAGER"),
    };
  }
  return null;
}

/** The window manager's active window and its stacking list (bottom to top), as window ids. */
export async function rootView(app) {
  const active = await app
    .x("xprop", "-root", "_NET_ACTIVE_WINDOW")
    .catch(() => "");
  const stacking = await app
    .x("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    .catch(() => "");
  const ids = (text) =>
    (text.split("#")[1] ?? "")
      .split(",")
      .map((s) => parseInt(s, 16))
      .filter(Number.isFinite);
  return { active: ids(active)[0] ?? 0, stacking: ids(stacking) };
}

/** The work area the window manager reports, or the whole screen when it reports none. */
export async function workArea(app) {
  const out = await app.x("xprop", "-root", "_NET_WORKAREA").catch(() => "");
  const m = out.match(/= (\d+), (\d+), (\d+), (\d+)/);
  return m
    ? { x: +m[1], y: +m[2], width: +m[3], height: +m[4] }
    : { x: 0, y: 0, ...SCREEN };
}

/** Another program the user works in: an X11 window, activated through the window manager. */
export async function startOther(app, track) {
  const proc = track(
    spawn(
      "xmessage",
      [
        "-name",
        OTHER,
        "-title",
        OTHER,
        "-geometry",
        "900x500+500+300",
        "another program",
      ],
      {
        env: app.env,
        stdio: "ignore",
      },
    ),
  );
  const id = await waitFor("the other program's window", async () => {
    const out = await app
      .x("xdotool", "search", "--name", `^${OTHER}$`)
      .catch(() => "");
    return out.split("\n").filter(Boolean).map(Number)[0] ?? null;
  });
  return { proc, id };
}

/** Asks the window manager to activate the window (as a pager or a click would) and waits until it did. */
export async function activate(app, id) {
  await waitFor(
    `window ${id} active`,
    async () => {
      await app.x("xdotool", "windowactivate", String(id)).catch(() => {});
      return (await rootView(app)).active === id;
    },
    10000,
    250,
  );
}

export { assert, labels, sleep, start, waitFor };

const ALLOWED_URL = "https://maker.example.com/en";

/**
 * The checks every desktop passes: the program on xcb through XWayland without passing that on, the
 * ring at the bottom right of the work area, shown, above and unfocused while another program is
 * active, the bubble never focused, and the prayer screen full screen, above and focused over another
 * program, taking the focus back when another is activated. `view(app)` gives the compositor's own
 * list of windows where it has one (see kwinWindows), or null.
 */
export async function desktopChecks(startSession, view = async () => null) {
  let session;
  let openerLog;
  const began = Date.now();
  const app = await start({
    session: async (context) => {
      openerLog = opener(context.dirs);
      session = await startSession(context);
      return session;
    },
  });
  const others = [];
  let lastSeen = () => null;
  const track = (p) => (others.push(p), p);
  try {
    // The platform: the program's windows are X11 windows of the compositor's XWayland, and it says
    // nothing about Wayland; the opener it starts gets no platform of ours.
    await app.waitForMappedWindow(MAIN);
    assert.doesNotMatch(app.output(), /running on Wayland/);
    await app.invoke("main", "plugin:shell|open", { url: ALLOWED_URL });
    const opened = await waitFor("the opener", () =>
      fs.existsSync(openerLog)
        ? fs.readFileSync(openerLog, "utf8").trim()
        : null,
    );
    assert.equal(opened, `unset ${ALLOWED_URL}`);

    // No tray host on either desktop here: the host says so, and a close leaves the window minimized,
    // still listed by the window manager (the task switcher), not hidden.
    const facts = await app.invoke("main", "startup_status");
    assert.equal(facts.trayHost, false, JSON.stringify(facts));
    assert.equal(facts.windowRulesRefused, false, JSON.stringify(facts));
    const shownMain = await managed(app, MAIN);
    await app.x("wmctrl", "-i", "-c", String(shownMain.id));
    await waitFor("the main window minimized", async () => {
      const list = await app
        .x("xprop", "-root", "_NET_CLIENT_LIST")
        .catch(() => "");
      const listed = (list.split("#")[1] ?? "")
        .split(",")
        .map((t) => parseInt(t, 16))
        .includes(shownMain.id);
      const state = await app
        .xprop(String(shownMain.id), "_NET_WM_STATE")
        .catch(() => "");
      return listed && state.includes("_NET_WM_STATE_HIDDEN");
    });
    await app.invoke("main", "show_main");
    await waitFor("the main window shown again", () => managed(app, MAIN));

    // The ring over another program that the user is working in.
    const other = await startOther(app, track);
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: true,
    });
    const ringShown = await waitFor("the ring", () => managed(app, RING));
    await activate(app, other.id);
    await sleep(1500); // a window manager that hides an inactive application's windows has done so
    const area = await workArea(app);
    const ring = await managed(app, RING);
    assert.ok(ring, "the ring stays mapped while another program is active");
    assert.equal(ring.id, ringShown.id);
    assert.equal(
      ring.x + ring.width,
      area.x + area.width - 16,
      JSON.stringify({ ring, area }),
    );
    assert.equal(
      ring.y + ring.height,
      area.y + area.height - 12,
      JSON.stringify({ ring, area }),
    );
    assert.ok(
      ring.above && ring.skipTaskbar && ring.skipPager,
      JSON.stringify(ring),
    );
    let root = await rootView(app);
    assert.equal(root.active, other.id, "the ring took no focus");
    assert.ok(
      root.stacking.indexOf(ring.id) > root.stacking.indexOf(other.id),
      `the ring stacks above the other program: ${JSON.stringify(root)}`,
    );
    const ringSeen = (await view(app))?.find((w) => w.caption === RING);
    if (ringSeen) {
      console.log(
        `# the compositor's view of the ring: ${JSON.stringify(ringSeen)}`,
      );
      assert.ok(
        !ringSeen.hidden && !ringSeen.minimized && !ringSeen.active,
        JSON.stringify(ringSeen),
      );
      assert.ok(
        ringSeen.keepAbove && ringSeen.skipTaskbar && ringSeen.skipPager,
        JSON.stringify(ringSeen),
      );
      assert.ok(
        ringSeen.normal && !ringSeen.utility,
        `a window type KWin never hides: ${JSON.stringify(ringSeen)}`,
      );
      const frame = {
        x: ringSeen.x,
        y: ringSeen.y,
        width: ringSeen.width,
        height: ringSeen.height,
      };
      assert.deepEqual(frame, {
        x: ring.x,
        y: ring.y,
        width: ring.width,
        height: ring.height,
      });
    }

    // The coaching bubble beside it: shown, never focused.
    await app.invoke("ring", "set_coaching_bubble", {
      variant: "ring",
      visible: true,
      shape: "note",
    });
    await app.waitForMappedWindow(COACHING);
    await sleep(500);
    root = await rootView(app);
    assert.equal(root.active, other.id, "the bubble took no focus");
    await app.invoke("ring", "set_coaching_bubble", {
      variant: "ring",
      visible: false,
      shape: "note",
    });

    // The prayer screen while the other program has the focus, then after it is activated again.
    let last = null;
    const held = async () => {
      const main = await managed(app, MAIN);
      if (!main) return null;
      const r = await rootView(app);
      last = { main, root: r, other: other.id };
      const ok =
        main.fullscreen &&
        main.above &&
        r.active === main.id &&
        main.x === 0 &&
        main.y === 0 &&
        main.width === SCREEN.width &&
        main.height === SCREEN.height &&
        r.stacking.indexOf(main.id) > r.stacking.indexOf(other.id);
      return ok ? main : null;
    };
    lastSeen = () => last;
    await activate(app, other.id);
    const t0 = Date.now();
    await app.invoke("main", "sync_final_focus", {
      endMs: t0 + 60000,
      pauseUntilMs: 0,
    });
    const main = await waitFor(
      "the prayer screen full screen, above and focused",
      held,
      15000,
    );
    console.log(`# held ${Date.now() - t0} ms after it was asked for`);
    const mainSeen = (await view(app))?.find((w) => w.caption === MAIN);
    if (mainSeen)
      assert.ok(
        mainSeen.fullScreen && mainSeen.active && mainSeen.keepAbove,
        JSON.stringify(mainSeen),
      );
    await app.x("xdotool", "windowactivate", String(other.id)).catch(() => {});
    await sleep(1000);
    assert.ok(
      await waitFor("the prayer screen taking the focus back", held, 10000),
      "held again",
    );
    const topSeen = await view(app);
    if (topSeen) {
      const mainNow = topSeen.find((w) => w.caption === MAIN);
      assert.ok(
        mainNow.active && mainNow.fullScreen && mainNow.keepAbove,
        JSON.stringify(mainNow),
      );
    }
    assert.equal(main.id, (await managed(app, MAIN)).id);
    await app.invoke("main", "sync_final_focus", { endMs: 0, pauseUntilMs: 0 });
  } catch (err) {
    err.message += `\nlast seen: ${JSON.stringify(lastSeen())}\nprogram output:\n${app.output().slice(-3000)}\ncompositor log:\n${session?.log().slice(-3000)}`;
    throw err;
  } finally {
    for (const p of others) p.kill("SIGTERM");
    await app.stop();
    console.log(`# desktop run ${((Date.now() - began) / 1000).toFixed(1)} s`);
  }
}

/** A start at login on a desktop without a tray host: the main window waits minimized in the window list. */
export async function loginStartChecks(startSession) {
  let session;
  const app = await start({
    session: async (c) => (session = await startSession(c)),
    args: ["--autostart"],
  });
  try {
    const id = await waitFor("the main window listed, minimized", async () => {
      const list = await app
        .x("xprop", "-root", "_NET_CLIENT_LIST")
        .catch(() => "");
      const listed = (list.split("#")[1] ?? "")
        .split(",")
        .map((t) => parseInt(t, 16));
      for (const w of await app.windowIds(MAIN)) {
        const state = await app.xprop(w, "_NET_WM_STATE").catch(() => "");
        if (
          listed.includes(Number(w)) &&
          state.includes("_NET_WM_STATE_HIDDEN")
        )
          return Number(w);
      }
      return null;
    });
    assert.notEqual(
      (await rootView(app)).active,
      id,
      "a login start takes no focus",
    );
  } catch (err) {
    err.message += `\nprogram output:\n${app.output().slice(-3000)}\ncompositor log:\n${session?.log().slice(-2000)}`;
    throw err;
  } finally {
    await app.stop();
  }
}

/**
 * A Wayland session without any X display, or the user's QT_QPA_PLATFORM=wayland (`env`): the program
 * runs on Wayland, says once on standard error what that desktop refuses, and tells the start-up card.
 */
export async function waylandOnlyChecks(startSession, env = {}) {
  let session;
  const app = await start({
    session: async (c) => (session = await startSession(c)),
    env,
  });
  try {
    // Its windows are no X windows: Qt's Wayland plugin drew them.
    assert.deepEqual(app.env.DISPLAY ? await app.windowIds() : [], []);
    const facts = await app.invoke("main", "startup_status");
    assert.equal(facts.windowRulesRefused, true, JSON.stringify(facts));
    const notes = app
      .output()
      .split("\n")
      .filter((line) => line.includes("running on Wayland"));
    assert.equal(notes.length, 1, app.output());
    assert.match(
      notes[0],
      /cannot choose its place, stay above other windows or take the focus/,
    );
  } catch (err) {
    err.message += `\nprogram output:\n${app.output().slice(-3000)}\ncompositor log:\n${session?.log().slice(-2000)}`;
    throw err;
  } finally {
    await app.stop();
  }
}
