// A lost renderer on the real program: every page comes back with its bridge, whatever the wall clock
// did and however often it is lost, and a desktop held for a preview is let go by the reloaded main
// page. Then the main window on small and scaled screens, and the focus while the desktop is held.
import { test } from "node:test";
import assert from "node:assert/strict";

import { loadAdhanHelper } from "./lib/bundle.mjs";
import { labels, start } from "./lib/harness.mjs";
import { CLASSIC_TITLE, RING_TITLE, startPreview } from "./lib/widgets.mjs";
import {
  isFree,
  isHeld,
  isMapped,
  mainFrame,
  mainState,
  mapped,
  renderers,
  sleep,
  until,
} from "./lib/windows.mjs";

const shots = process.env.SALVEK_E2E_SHOTS; // a folder for screenshots, when set

async function screenshot(app, name) {
  if (shots) await app.x("import", "-window", "root", `${shots}/${name}.png`);
}

/**
 * Kills every renderer of the program, none of `gone` (renderers killed before, perhaps not yet reaped);
 * resolves with the output's length before the kill and the killed renderers.
 */
async function killRenderer(app, gone = []) {
  const pids = await until("a renderer", () => {
    const found = renderers(app.pid).filter((pid) => !gone.includes(pid));
    return found.length ? found : null;
  });
  const mark = app.output().length;
  for (const pid of pids) process.kill(pid, "SIGKILL");
  return { mark, pids };
}

/**
 * Waits until every page has loaded again after `mark` and every window's page, as DevTools lists it
 * now, answers through its own bridge; then checks each bridge with a call to the host.
 */
async function allBack(app, { mark }, timeoutMs) {
  const started = Date.now();
  await until(
    "every page loaded again",
    () => {
      const out = app.output().slice(mark);
      return labels.every((l) => out.includes(`page loaded: ${l} ok`));
    },
    timeoutMs,
    100,
  );
  await app.disconnect();
  await app.reconnect();
  // A load reported above may be one the host then found without its bridge, or one whose renderer was
  // lost again: the host gives such a window a new page (a new DevTools target), so the pages are
  // looked up anew on every try. The bridge names the window it was made for.
  const answers = {};
  await until(
    "every page's bridge",
    async () => {
      await app.refreshPages();
      for (const label of labels) {
        answers[label] = await app
          .evaluate(
            label,
            () =>
              typeof window.__SALVEK_BRIDGE__ === "object" &&
              window.__SALVEK_BRIDGE__.label,
          )
          .catch((e) => String(e.message).split("\n")[0]);
        if (answers[label] !== label) return false;
      }
      return true;
    },
    timeoutMs,
    100,
  ).catch((e) => {
    throw new Error(
      `${e.message}: ${JSON.stringify(answers)}\n${app.output().slice(mark)}`,
    );
  });
  for (const label of labels) {
    const r = await app.tryInvoke(label, "__test_window_geometry", { label });
    assert.ok(r.ok, `${label}: ${JSON.stringify(r)}`);
  }
  return Date.now() - started;
}

test("a renderer lost during a prayer-screen preview lets the desktop go", async () => {
  const app = await start({ compositor: true });
  try {
    // A prayer-screen preview holds the desktop; the renderer is killed: the reloaded day page holds
    // no screen and the desktop is let go (before, it stayed held for the rest of the preview's half
    // hour). The bound is the page's reload and the host's grace after it with room for a loaded
    // machine: the time itself is a figure for the bench, not for this test.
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
    const mark = await killRenderer(app);
    const killedAt = Date.now();
    await until("the desktop let go", () => isFree(app), 30000, 100).catch(
      () => {},
    );
    const freedAfter = Date.now() - killedAt;
    assert.ok(
      freedAfter <= 30000,
      `let go ${freedAfter} ms after the kill\n${app.output().slice(mark.mark)}`,
    );
    await allBack(app, mark, 20000);
    assert.deepEqual(await app.invoke("main", "get_final_pause"), {
      active: false,
      endMs: 0,
      pauseUntilMs: 0,
    });
    await screenshot(app, "recovery-after-preview");
  } finally {
    await app.stop();
  }
});

test("a renderer lost after the clock went back, twice in a second and four times in a minute", async () => {
  const app = await start({ compositor: true });
  try {
    // The wall clock goes back an hour, then the renderer is lost: every page comes back.
    await app.invoke("main", "__test_shift_wall_clock", {
      offsetMs: -3_600_000,
    });
    let mark = await killRenderer(app);
    await allBack(app, mark, 20000);
    await app.invoke("main", "__test_shift_wall_clock", { offsetMs: 0 });

    // Twice within a second: the renderer that replaced the killed one is killed as soon as it is there.
    mark = await killRenderer(app);
    await sleep(500);
    await killRenderer(app, mark.pids);
    await allBack(app, mark, 20000);

    // Four times in a minute.
    for (let i = 0; i < 4; i++) {
      mark = await killRenderer(app);
      await allBack(app, mark, 20000);
    }
    assert.doesNotMatch(app.output(), /not reloaded/);
    await screenshot(app, "recovery-after-four");

    // After the losses a classic preview still runs to its end and its window goes.
    const p = await startPreview(app, "classic", Date.now() - 30000);
    await until(
      "the classic widget mapped",
      () => isMapped(app, CLASSIC_TITLE),
      5000,
    );
    await sleep(Math.max(0, p.adhan - Date.now()));
    await until(
      "the classic widget unmapped",
      async () => !(await isMapped(app, CLASSIC_TITLE)),
      3000,
    );
  } finally {
    await app.stop();
  }
});

test("a renderer lost during a real screen brings the screen back, held", async () => {
  // A configuration whose dhuhr falls a few seconds from now, by the program's own engine.
  const { configWithDhuhrAt } = await loadAdhanHelper();
  const found = configWithDhuhrAt(Date.now() + 20_000, {
    strictFinalMethod: "digits",
    strictFinalMinutes: 1,
    strictFinalDailyLimit: 1,
  });
  const app = await start({ compositor: true });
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
    const mark = await killRenderer(app);
    await allBack(app, mark, 20000);
    // The reloaded page finds its session and holds the desktop again (the bound leaves room for a
    // loaded machine; the page is looked up anew on every try, as in allBack).
    await until(
      "the screen back",
      async () => {
        await app.refreshPages();
        return app
          .evaluate(
            "main",
            () => document.querySelector("#strictFinalCard") !== null,
          )
          .catch(() => false);
      },
      30000,
      100,
    ).catch((e) => {
      throw new Error(`${e.message}\n${app.output().slice(mark.mark)}`);
    });
    await sleep(6000); // past the host's grace after the load
    assert.ok(await isHeld(app), "held after the reload");
    const pause = await app.invoke("main", "get_final_pause");
    assert.ok(pause.endMs > Date.now(), JSON.stringify(pause));
    await screenshot(app, "recovery-real-screen");
  } finally {
    await app.stop();
  }
});

for (const [screen, scale] of [
  ["1366x768x24", "1"],
  ["1280x720x24", "1"],
  ["1920x1080x24", "1.25"],
]) {
  test(`the main window opens inside a ${screen} screen at ${scale}`, async () => {
    const [sw, sh] = screen.split("x").map(Number);
    const app = await start({
      screen,
      tray: true,
      env: { QT_SCALE_FACTOR: scale },
    });
    try {
      await sleep(800); // the fit after the window manager framed the window
      const f = await mainFrame(app);
      assert.ok(f.x >= 0 && f.y >= 0, JSON.stringify(f));
      assert.ok(f.right <= sw && f.bottom <= sh, JSON.stringify(f));
      await screenshot(app, `main-${screen}-${scale}`);
    } finally {
      await app.stop();
    }
  });
}

test("Alt+Tab while the desktop is held leaves the keys with main", async () => {
  const app = await start({ compositor: true });
  try {
    // Another program's window to switch to.
    const other = app.x(
      "xmessage",
      "-geometry",
      "300x100+10+10",
      "another program",
    );
    other.catch(() => {});
    await until("the other window", async () =>
      (
        await app.x("xdotool", "search", "--name", "xmessage").catch(() => "")
      ).trim(),
    );
    await app.invoke("main", "sync_final_focus", {
      endMs: Date.now() + 60_000,
      pauseUntilMs: 0,
    });
    await until("held", () => isHeld(app));
    for (let i = 0; i < 3; i++) {
      await app.x("xdotool", "key", "alt+Tab");
      await sleep(400);
      assert.ok(
        (await mainState(app)).focused,
        `focus on main after Alt+Tab ${i + 1}`,
      );
    }
    const [otherId] = (await app.x("xdotool", "search", "--name", "xmessage"))
      .trim()
      .split("\n");
    await app.x("xdotool", "windowactivate", otherId).catch(() => {});
    await until(
      "main focused again",
      async () => (await mainState(app)).focused,
      3000,
    );
    await app.invoke("main", "sync_final_focus", { endMs: 0, pauseUntilMs: 0 });
  } finally {
    await app.stop();
  }
});

// At 1.5 Qt announces resize steps of two native pixels; counted from the minimum size the window
// manager would take the ring 449 px wide (17 px from the edge), the classic widget 329x134 and the
// pause countdown 440 px wide.
const PAUSE_TITLE = "ولسك — فتح مؤقت";
const showPause = async (app) => {
  const now = Date.now();
  await app.invoke("main", "sync_final_focus", {
    endMs: now + 60000,
    pauseUntilMs: now + 30000,
  });
};
for (const [variant, title, want, show] of [
  [
    "ring",
    RING_TITLE,
    { width: 450, height: 84, right: 16, bottom: 12 },
    (app) => startPreview(app, "ring"),
  ],
  [
    "classic",
    CLASSIC_TITLE,
    { width: 330, height: 135, right: 16, bottom: 16 },
    (app) => startPreview(app, "classic"),
  ],
  [
    "pause",
    PAUSE_TITLE,
    { width: 441, height: 114, right: 16, bottom: 12 },
    showPause,
  ],
]) {
  test(`the ${variant} widget is ${want.width}x${want.height} at ${want.right} px from the right and ${want.bottom} above the work area at 3840x2160 at 1.5`, async () => {
    const app = await start({
      screen: "3840x2160x24",
      compositor: true,
      args: ["--autostart"],
      env: { QT_SCALE_FACTOR: "1.5" },
    });
    try {
      await show(app);
      const widget = await until(
        `the ${variant} widget mapped`,
        () => mapped(app, title),
        10000,
      );
      const area = (await app.x("xprop", "-root", "_NET_WORKAREA")).match(
        /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/,
      );
      const [ax, ay, aw, ah] = area.slice(1).map(Number);
      assert.deepEqual(
        {
          width: widget.width,
          height: widget.height,
          right: ax + aw - (widget.x + widget.width),
          bottom: ay + ah - (widget.y + widget.height),
        },
        want,
      );
    } finally {
      await app.stop();
    }
  });
}
