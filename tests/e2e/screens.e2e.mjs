// Screens that change, a page that hangs, a launch from elsewhere, on the real program: the screen
// shrinks under a shown ring and the main window (a nested X server, whose screen xrandr resizes); the
// renderer is stopped while the prayer screen holds the desktop; a launch without the session's runtime
// folder reaches the running copy.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { start } from "./lib/harness.mjs";
import { launch } from "./lib/launch.mjs";
import { trayIcon } from "./lib/tray.mjs";
import { RING_TITLE, startPreview } from "./lib/widgets.mjs";
import {
  isFree,
  isHeld,
  mainFrame,
  mapped,
  renderers,
  sleep,
  until,
} from "./lib/windows.mjs";

const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set
async function screenshot(app, name) {
  if (shots) await app.x("import", "-window", "root", `${shots}/${name}.png`);
}

// How long the host waits for a sign of life from the main page, its grace for a lost page, and
// the watcher's and the questions' periods: the desktop is let go by then.
const ANSWER_BOUND_MS = 6000;
const GRACE_MS = 5000;
const FREED_WITHIN_MS = ANSWER_BOUND_MS + GRACE_MS + 3000;

/** The ring's frame (it has none: override-redirect or undecorated) and the main window's frame. */
async function frames(app) {
  const ring = await mapped(app, RING_TITLE);
  const main = await mainFrame(app);
  return {
    ring: ring && {
      x: ring.x,
      y: ring.y,
      right: ring.x + ring.width,
      bottom: ring.y + ring.height,
    },
    main,
  };
}
const inside = (r, w, h) =>
  r && r.x >= 0 && r.y >= 0 && r.right <= w && r.bottom <= h;

test("the screen shrinks to 1024x768: the ring and the main window are placed wholly on it again", async (t) => {
  const app = await start({ nested: true });
  try {
    await startPreview(app, "ring");
    const before = await until("the ring at its place", async () => {
      const f = await frames(app);
      return f.ring && f.ring.right > 1024 ? f : null;
    });
    assert.ok(
      before.main.right > 1024 || before.main.bottom > 768,
      JSON.stringify(before),
    );
    const changed = Date.now();
    await app.x("xrandr", "-s", "1024x768");
    const after = await until(
      "both wholly on the 1024x768 screen",
      async () => {
        const f = await frames(app);
        return inside(f.ring, 1024, 768) && inside(f.main, 1024, 768)
          ? f
          : null;
      },
      5000,
      50,
    );
    const ms = Date.now() - changed;
    // the host's own place of the ring: 16 px from the right edge, 12 above the bottom
    assert.equal(after.ring.right, 1024 - 16, JSON.stringify(after));
    assert.equal(after.ring.bottom, 768 - 12, JSON.stringify(after));
    await screenshot(app, "screens-1024x768");
    t.diagnostic(`placed again ${ms} ms after xrandr`);
    assert.ok(ms < 3000, `placed again after ${ms} ms`);

    // Shown again after a hide: still there (the check at each show keeps a place that fits).
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: false,
    });
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: true,
    });
    const again = await until("the ring shown again", () =>
      frames(app).then((f) => f.ring && f),
    );
    assert.ok(inside(again.ring, 1024, 768), JSON.stringify(again));
  } finally {
    await app.stop();
  }
});

/** Stops every renderer of the program; resolves with their ids. */
async function stopRenderers(app) {
  const pids = await until("a renderer", () => {
    const found = renderers(app.pid);
    return found.length ? found : null;
  });
  for (const pid of pids) process.kill(pid, "SIGSTOP");
  return pids;
}
const resume = (pids) => {
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGCONT");
    } catch {
      /* gone */
    }
  }
};

test("a renderer stopped during a preview: the desktop is let go within the bound", async (t) => {
  const app = await start({ compositor: true });
  let pids = [];
  try {
    await app.evaluate("main", () => {
      const config = JSON.parse(
        localStorage.getItem("salvek.config") ?? "null",
      );
      window.dispatchEvent(
        new CustomEvent("salvek-preview-final", {
          detail: config ?? undefined,
        }),
      );
    });
    await until("held by the preview", () => isHeld(app));
    const mark = app.output().length;
    pids = await stopRenderers(app);
    const stoppedAt = Date.now();
    await until(
      "the desktop let go",
      () => isFree(app),
      FREED_WITHIN_MS + 5000,
      100,
    );
    const freedAfter = Date.now() - stoppedAt;
    t.diagnostic(`let go ${freedAfter} ms after the stop`);
    assert.ok(
      freedAfter >= ANSWER_BOUND_MS - 500,
      `let go after only ${freedAfter} ms`,
    );
    assert.ok(
      freedAfter <= FREED_WITHIN_MS,
      `let go ${freedAfter} ms after the stop`,
    );
    assert.match(
      app.output().slice(mark),
      /page liveness: the main page has not answered/,
    );
    resume(pids);
    // Once the renderer runs again the page comes back; the preview's hold is over.
    await until(
      "the main page back",
      () => app.output().slice(mark).includes("page loaded: main ok"),
      30000,
      100,
    );
    await sleep(GRACE_MS + 1000);
    assert.ok(await isFree(app), "a preview does not take the desktop again");
  } finally {
    resume(pids);
    await app.stop();
  }
});

test("a renderer stopped during a real screen: let go, then held again once it runs", async (t) => {
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const found = configWithDhuhrAt(Date.now() + 20_000, {
    strictFinalMethod: "digits",
    strictFinalMinutes: 2,
    strictFinalDailyLimit: 1,
  });
  const app = await start({ compositor: true });
  let pids = [];
  try {
    await app.evaluate(
      "main",
      (config) => localStorage.setItem("salvek.config", JSON.stringify(config)),
      found.config,
    );
    await app.page("main").reload();
    await app.refreshPages();
    await app.holdAdhan(false);
    await until(
      "held by the screen at the adhan",
      () => isHeld(app),
      60_000,
      200,
    );
    pids = await stopRenderers(app);
    const stoppedAt = Date.now();
    await until(
      "the desktop let go",
      () => isFree(app),
      FREED_WITHIN_MS + 5000,
      100,
    );
    const freedAfter = Date.now() - stoppedAt;
    t.diagnostic(`let go ${freedAfter} ms after the stop`);
    assert.ok(
      freedAfter <= FREED_WITHIN_MS,
      `let go ${freedAfter} ms after the stop`,
    );
    resume(pids);
    await until("held again", () => isHeld(app), 30000, 200);
    await sleep(GRACE_MS + 1000); // past the host's grace after the load
    assert.ok(await isHeld(app), "still held");
    // the main page is a new one since its reload
    await app.disconnect();
    await app.reconnect();
    const pause = await app.invoke("main", "get_final_pause");
    assert.ok(pause.endMs > Date.now(), JSON.stringify(pause));
    await app.invoke("main", "sync_final_focus", { endMs: 0, pauseUntilMs: 0 });
  } finally {
    resume(pids);
    await app.stop();
  }
});

test("a launch without the session's runtime folder shows the running copy's main window", async () => {
  // With a tray host, as a user who closed the window into the tray (without one it only minimizes).
  const app = await start({ notifications: true, tray: true });
  try {
    await until("the tray icon", () => trayIcon(app));
    await app.invoke("main", "hide_main");
    await until(
      "main hidden",
      async () => !(await app.invoke("main", "plugin:window|is_visible")),
    );
    const env = { ...app.env, TMPDIR: path.join(app.dirs.root, "other-tmp") };
    delete env.XDG_RUNTIME_DIR;
    delete env.SALVEK_DEVTOOLS_PORT;
    fs.mkdirSync(env.TMPDIR);
    const second = await launch(env);
    assert.equal(second.code, 0, second.output);
    await until(
      "main shown",
      () => app.invoke("main", "plugin:window|is_visible"),
      5000,
    );
    // It reached the copy through the profile, and took no lock nor socket of its own.
    const own = fs
      .readdirSync(env.TMPDIR, { recursive: true })
      .filter((f) => /\.(sock|lock)$/.test(f));
    assert.deepEqual(own, []);
  } finally {
    await app.stop();
  }
});
