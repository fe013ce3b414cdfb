// The native frame in a real desktop: single instance, the login launch, the tray, the main window's
// close and focus-lock rules, widget placement and quitting.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";

import path from "node:path";

import { repoRoot, start } from "./lib/harness.mjs";
import { clickTray, trayIcon } from "./lib/tray.mjs";

const program =
  process.env.SALVEK_E2E_PROGRAM ??
  path.join(repoRoot, "build", "test", "salvek");

const MAIN_TITLE = "ولسك";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** Mapped top-level windows of the program that the window manager lists. */
async function mappedAppWindows(app) {
  return (await app.wmList()).filter((w) => w.pid === app.pid);
}

async function mainId(app) {
  const ids = await app.windowIds(MAIN_TITLE);
  for (const id of ids) if (await app.isMapped(id)) return id;
  return ids[0];
}

const isMainMapped = async (app) => {
  for (const id of await app.windowIds(MAIN_TITLE))
    if (await app.isMapped(id)) return true;
  return false;
};

/** Runs the program a second time in the first one's session; resolves with its exit code. */
function secondLaunch(app, args) {
  const env = { ...app.env };
  // The second process must not try to open the first one's DevTools port.
  delete env.SALVEK_DEVTOOLS_PORT;
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { env, stdio: "ignore" });
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error("the second launch did not end"));
    }, 15000);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

test("a login launch stays in the tray; a second launch hands over and ends", async () => {
  const app = await start({ tray: true, args: ["--autostart"] });
  try {
    await until("the tray icon", () => trayIcon(app));
    await sleep(500);
    assert.deepEqual(
      await mappedAppWindows(app),
      [],
      "no window is mapped after a login launch",
    );

    assert.equal(await secondLaunch(app, ["--autostart"]), 0);
    await sleep(800);
    assert.deepEqual(
      await mappedAppWindows(app),
      [],
      "a second login launch changes nothing",
    );

    assert.equal(await secondLaunch(app, ["--unknown-argument"]), 0);
    await app.waitForMappedWindow(MAIN_TITLE);
    const titles = (await mappedAppWindows(app)).map((w) => w.title);
    assert.deepEqual(
      titles,
      [MAIN_TITLE],
      "only the main window is brought forward",
    );
    assert.equal(app.exitCode(), null, "the first process keeps running");
  } finally {
    await app.stop();
  }
});

test("closing main hides it into the tray; the focus lock keeps it up", async () => {
  const app = await start({ tray: true });
  try {
    await app.waitForMappedWindow(MAIN_TITLE);
    await app.x("wmctrl", "-i", "-c", await mainId(app));
    await until("main hidden", async () => !(await isMainMapped(app)));
    assert.equal(app.exitCode(), null, "closing main does not end the program");

    await clickTray(app);
    await app.waitForMappedWindow(MAIN_TITLE);
    await clickTray(app);
    await until(
      "main hidden by the tray",
      async () => !(await isMainMapped(app)),
    );
    await clickTray(app);
    await app.waitForMappedWindow(MAIN_TITLE);

    assert.equal(
      await app.invoke("main", "__test_set_focus_lock", { locked: true }),
      null,
    );
    await app.x("wmctrl", "-i", "-c", await mainId(app));
    assert.equal(await app.invoke("main", "hide_main"), null);
    await clickTray(app);
    await sleep(800);
    assert.ok(
      await isMainMapped(app),
      "close, hide_main and the tray click are refused while locked",
    );

    await app.x("xdotool", "windowminimize", await mainId(app));
    await until("the minimize undone", async () => {
      const id = await mainId(app);
      const state = await app.xprop(id, "_NET_WM_STATE");
      return (
        (await app.isMapped(id)) && !state.includes("_NET_WM_STATE_HIDDEN")
      );
    });

    assert.equal(
      await app.invoke("main", "__test_set_focus_lock", { locked: false }),
      null,
    );
    await app.x("wmctrl", "-i", "-c", await mainId(app));
    await until(
      "main hidden once unlocked",
      async () => !(await isMainMapped(app)),
    );
  } finally {
    await app.stop();
  }
});

for (const scale of ["1", "1.5"]) {
  test(`widgets start at the bottom right of the work area (scale ${scale})`, async () => {
    const app = await start({
      tray: true,
      args: ["--autostart"],
      env: { QT_SCALE_FACTOR: scale },
    });
    try {
      // The panel takes the bottom 30 pixels of the 1920x1080 screen: the work area is 1920x1050.
      const workArea = { x: 0, y: 0, width: 1920, height: 1050 };
      const bottomMargins = { ring: 12, strict: 16, pause: 12 };
      for (const [label, margin] of Object.entries(bottomMargins)) {
        const g = await app.invoke("main", "__test_window_geometry", { label });
        // Qt rounds each logical edge to physical pixels on its own, so at 1.5 an edge may land one
        // pixel off the exact physical arithmetic.
        const slack = scale === "1" ? 0 : 1;
        const expectedX = workArea.x + workArea.width - g.width - 16;
        const expectedY = workArea.y + workArea.height - g.height - margin;
        assert.ok(
          Math.abs(g.x - expectedX) <= slack,
          `${label} x ${g.x}, expected ${expectedX}`,
        );
        assert.ok(
          Math.abs(g.y - expectedY) <= slack,
          `${label} y ${g.y}, expected ${expectedY}`,
        );
      }
      // Shown, the window system puts them exactly there.
      await app.invoke("main", "set_reminder_widget", {
        variant: "ring",
        visible: true,
      });
      await app.invoke("main", "show_strict_widget");
      for (const label of ["ring", "strict"]) {
        const g = await app.invoke("main", "__test_window_geometry", { label });
        const title =
          label === "ring" ? "ولسك — الشريط الدائري" : "ولسك — العدّاد";
        await app.waitForMappedWindow(title);
        const listed = await until(`${label} listed`, async () =>
          (await mappedAppWindows(app)).find((w) => w.title === title),
        );
        assert.ok(
          Math.abs(listed.x - g.x) <= 1 && Math.abs(listed.y - g.y) <= 1,
          `${label} mapped at ${listed.x},${listed.y}, held at ${g.x},${g.y}`,
        );
      }
    } finally {
      await app.stop();
    }
  });
}

test('tray "quit" ends the process with code 0, also while the focus lock is set', async () => {
  const app = await start({ tray: true });
  try {
    await app.waitForMappedWindow(MAIN_TITLE);
    assert.equal(
      await app.invoke("main", "__test_set_focus_lock", { locked: true }),
      null,
    );
    await clickTray(app, 3);
    await sleep(700);
    // The menu lists show, hide, about, quit: from no active item, Up selects the last one.
    await app.x("xdotool", "key", "Up", "Return");
    const code = await Promise.race([
      app.exited,
      sleep(15000).then(() => "still running"),
    ]);
    assert.equal(code, 0);
  } finally {
    await app.stop();
  }
});
