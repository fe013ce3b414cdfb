// The final focus on a real desktop: the main window held full screen, above and focused, the
// unlock that swaps it for the pause countdown, the early return, the end, a main page that crashes
// while held; and the go hint and the coaching bubble beside the ring widget.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";

import { labels, repoRoot, start } from "./lib/harness.mjs";

const { chromium } = createRequire(path.join(repoRoot, "web", "package.json"))(
  "playwright-core",
);

const MAIN = "ولسك";
const RING = "ولسك — الشريط الدائري";
const GO_HINT = "ولسك — تأكيد القيام";
const COACHING = "ولسك — تذكير لطيف";
const PAUSE = "ولسك — فتح مؤقت";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** The mapped window of that title. Qt may re-create a native window when it shows it again, so an id
 * listed a moment ago can be gone by the time it is asked about. */
async function mappedId(app, title) {
  for (const id of await app.windowIds(title))
    if (await app.isMapped(id).catch(() => false)) return id;
  return null;
}

/** What the window manager says of main: mapped, full screen, above, focused, minimized. */
async function mainState(app) {
  const id = await mappedId(app, MAIN);
  if (!id) return { mapped: false };
  const state = await app.xprop(id, "_NET_WM_STATE").catch(() => null);
  if (state === null) return { mapped: false };
  const active = (await app.x("xdotool", "getactivewindow")).trim();
  return {
    mapped: true,
    fullscreen: state.includes("_NET_WM_STATE_FULLSCREEN"),
    above: state.includes("_NET_WM_STATE_ABOVE"),
    hidden: state.includes("_NET_WM_STATE_HIDDEN"),
    focused: active === id,
  };
}

const isHeld = async (app) => {
  const s = await mainState(app);
  return s.mapped && s.fullscreen && s.above && s.focused && !s.hidden;
};

const isNormal = async (app) => {
  const s = await mainState(app);
  return s.mapped && !s.fullscreen && !s.above;
};

test("the final focus holds the desktop, unlocks, returns, ends, and survives a crashed main page", async () => {
  const app = await start({ tray: true });
  try {
    await app.waitForMappedWindow(MAIN);
    for (const label of labels) await app.recordEvents(label);

    // A go hint beside a shown ring: the final focus takes both away.
    await app.invoke("main", "set_reminder_widget", {
      variant: "ring",
      visible: true,
    });
    await app.waitForMappedWindow(RING);
    await app.invoke("ring", "set_go_hint", {
      visible: true,
      progress: 0.4,
      message: "اضغط مطولًا",
    });
    await app.waitForMappedWindow(GO_HINT);

    const t0 = Date.now();
    assert.equal(
      await app.invoke("main", "sync_final_focus", {
        endMs: t0 + 20000,
        pauseUntilMs: 0,
      }),
      null,
    );
    await until("main full screen, above and focused", () => isHeld(app));
    console.log(`# held ${Date.now() - t0} ms after the sync was sent`);
    assert.equal(await mappedId(app, GO_HINT), null, "the go hint is hidden");
    assert.equal(await mappedId(app, RING), null, "the ring is hidden");

    // A minimize is undone; a close, hide_main and the tray's hide are refused.
    await app.x("xdotool", "windowminimize", await mappedId(app, MAIN));
    await until("the minimize undone", () => isHeld(app));
    await app.x("wmctrl", "-i", "-c", await mappedId(app, MAIN));
    assert.equal(await app.invoke("main", "hide_main"), null);
    assert.equal(
      await app.invoke("main", "__test_tray_menu", { id: "hide" }),
      null,
    );
    await sleep(600);
    assert.ok(
      await isHeld(app),
      `still held after close and hide: ${JSON.stringify(await mainState(app))}`,
    );

    // An unlock 8 s ahead: main goes, the pause countdown comes; at its end main is held again.
    const t1 = Date.now();
    await app.invoke("main", "sync_final_focus", {
      endMs: t1 + 60000,
      pauseUntilMs: t1 + 8000,
    });
    await app.waitForMappedWindow(PAUSE);
    await until("main unmapped", async () => !(await mainState(app)).mapped);
    const status = await app.invoke("pause", "get_final_pause");
    assert.deepEqual(status, {
      active: true,
      endMs: t1 + 60000,
      pauseUntilMs: t1 + 8000,
    });
    await until("held again at the unlock's end", () => isHeld(app), 15000);
    assert.ok(Date.now() >= t1 + 8000, "not before the unlock's end");
    await until(
      "the pause window gone",
      async () => !(await mappedId(app, PAUSE)),
    );

    // A second unlock, ended early from the pause window: only main is told.
    const t2 = Date.now();
    await app.invoke("main", "sync_final_focus", {
      endMs: t1 + 60000,
      pauseUntilMs: t2 + 60000,
    });
    await app.waitForMappedWindow(PAUSE);
    const forged = await app.tryInvoke("pause", "plugin:event|emit", {
      event: "final-pause-returned",
      payload: { atMs: 1 },
    });
    assert.deepEqual(forged, {
      ok: false,
      error: "event `final-pause-returned` is sent by the host only",
    });
    assert.equal(await app.invoke("pause", "return_final_pause"), null);
    const [returned] = await app.waitForEvent("main", "final-pause-returned");
    assert.ok(
      returned.payload.atMs >= t2 && returned.payload.atMs <= Date.now(),
      JSON.stringify(returned),
    );
    await until("held after the return", () => isHeld(app));
    await sleep(300);
    for (const label of labels.filter((l) => l !== "main")) {
      assert.deepEqual(
        await app.events(label, "final-pause-returned"),
        [],
        label,
      );
    }

    // The end: main shown normally, nothing held.
    await app.invoke("main", "sync_final_focus", {
      endMs: Date.now() + 1500,
      pauseUntilMs: 0,
    });
    await until("main shown normally at the end", () => isNormal(app));
    assert.deepEqual(await app.invoke("main", "get_final_pause"), {
      active: false,
      endMs: 0,
      pauseUntilMs: 0,
    });

    // Held again (by the host alone: the page shows no screen), the renderer of the main page crashes:
    // the page is reloaded and, holding no screen, lets the desktop go.
    await app.invoke("main", "sync_final_focus", {
      endMs: Date.now() + 60000,
      pauseUntilMs: 0,
    });
    await until("held before the crash", () => isHeld(app));
    const mark = app.output().length;
    const session = await app
      .page("main")
      .context()
      .newCDPSession(app.page("main"));
    session.send("Page.crash").catch(() => {});
    await until(
      "the main page reloaded",
      () =>
        /main page was lost; reloading it[\s\S]*page loaded: main ok/.test(
          app.output().slice(mark),
        ),
      15000,
    );
    await until("let go by the reloaded page", () => isNormal(app), 10000);

    // Tray "quit" ends the program while the desktop is held. The old connection saw the crash.
    await app.browser.close().catch(() => {});
    app.browser = await chromium.connectOverCDP(
      `http://127.0.0.1:${app.port}`,
      { noDefaults: true },
    );
    await app.refreshPages(1);
    await until("the reloaded main page answers", async () => {
      const r = await app
        .tryInvoke("main", "get_final_pause")
        .catch(() => null);
      return r?.ok && r.value.endMs === 0;
    });
    await app.invoke("main", "sync_final_focus", {
      endMs: Date.now() + 60000,
      pauseUntilMs: 0,
    });
    await until("held again before quitting", () => isHeld(app));
    // The program may end before the reply reaches the page.
    await app
      .tryInvoke("main", "__test_tray_menu", { id: "quit" })
      .catch(() => {});
    const code = await Promise.race([
      app.exited,
      sleep(15000).then(() => "still running"),
    ]);
    assert.equal(code, 0);
  } finally {
    await app.stop();
  }
});

/** Where the X server has a window, in pixels of the screen. */
async function xGeometry(app, id) {
  const info = await app.x("xwininfo", "-id", id);
  const num = (label) =>
    Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return { x: num("Absolute upper-left X"), y: num("Absolute upper-left Y") };
}

/** Outer geometry as the shell holds it, in physical pixels. */
const geometry = (app, label) =>
  app.invoke("main", "__test_window_geometry", { label });

/** Starts recording mouse presses in the window's page. */
const recordPresses = (app, label) =>
  app.evaluate(label, () => {
    window.__e2ePresses = [];
    addEventListener(
      "mousedown",
      (e) => window.__e2ePresses.push([e.screenX, e.screenY]),
      true,
    );
  });
const presses = (app, label) =>
  app.evaluate(label, () => window.__e2ePresses.length);

/** Clicks the middle of a window's rectangle; the press must reach main under it, not the window. */
async function clickPassesThrough(app, label, g) {
  const before = await presses(app, "main");
  await app.x(
    "xdotool",
    "mousemove",
    String(g.x + Math.floor(g.width / 2)),
    String(g.y + Math.floor(g.height / 2)),
    "click",
    "1",
  );
  await until(`a click through ${label} reaching main`, async () => {
    return (await presses(app, "main")) > before;
  });
  assert.equal(await presses(app, label), 0, `${label} got no press`);
}

for (const scale of ["1", "1.5"]) {
  test(`go hint and coaching bubble beside the ring at scale ${scale}; clicks pass through`, async () => {
    const app = await start({ tray: true, env: { QT_SCALE_FACTOR: scale } });
    try {
      const s = Number(scale);
      // The panel takes the bottom 30 pixels of the 1920x1080 screen.
      const area = { x: 0, y: 0, width: 1920, height: 1050 };
      // Qt rounds each logical edge on its own, so at 1.5 an edge may land one pixel off.
      const slack = scale === "1" ? 0 : 1;
      const near = (got, want, what) =>
        assert.ok(
          Math.abs(got - want) <= slack,
          `${what} ${got}, expected ${want}`,
        );

      // Main, not full screen, under where the hint and the bubble will be.
      const mainId = await app.waitForMappedWindow(MAIN);
      await app.x("xdotool", "windowmove", mainId, "600", "150");
      await app.invoke("main", "set_reminder_widget", {
        variant: "ring",
        visible: true,
      });
      await app.waitForMappedWindow(RING);
      await app.recordEvents("main");
      for (const label of ["main", "go-hint", "coaching"])
        await recordPresses(app, label);
      const ring = await geometry(app, "ring");

      await app.invoke("ring", "set_go_hint", {
        visible: true,
        progress: 0.5,
        message: "اضغط مطولًا",
      });
      const hintId = await app.waitForMappedWindow(GO_HINT);
      const hint = await geometry(app, "go-hint");
      const w = Math.round(235 * s);
      const h = Math.round(56 * s);
      const gap = Math.round(10 * s);
      assert.deepEqual([hint.width, hint.height], [w, h]);
      near(hint.x, ring.x - w - gap, "hint x");
      near(hint.y, ring.y + Math.trunc((ring.height - h) / 2), "hint y");
      const mapped = await xGeometry(app, hintId);
      near(mapped.x, hint.x, "mapped hint x");
      near(mapped.y, hint.y, "mapped hint y");
      assert.match(
        await app.xprop(hintId, "_NET_WM_STATE"),
        /_NET_WM_STATE_SKIP_TASKBAR/,
      );
      assert.notEqual(
        (await app.x("xdotool", "getactivewindow")).trim(),
        hintId,
        "the hint never takes the focus",
      );
      // A call that changes nothing leaves the same window where it is.
      await app.invoke("ring", "set_go_hint", {
        visible: true,
        progress: 0.6,
        message: "اضغط مطولًا",
      });
      assert.equal(await mappedId(app, GO_HINT), hintId);
      assert.deepEqual(await geometry(app, "go-hint"), hint);

      await app.invoke("ring", "set_coaching_bubble", {
        variant: "ring",
        visible: true,
        shape: "note",
      });
      const bubbleId = await app.waitForMappedWindow(COACHING);
      const bubble = await geometry(app, "coaching");
      const bw = Math.round(
        Math.min(320, Math.max(220, ring.width / s + 24)) * s,
      );
      const bh = Math.round(112 * s);
      assert.deepEqual([bubble.width, bubble.height], [bw, bh]);
      near(
        bubble.x,
        Math.min(Math.max(ring.x + ring.width - bw, area.x), area.width - bw),
        "bubble x",
      );
      near(bubble.y, ring.y - bh - Math.trunc(4 * s), "bubble y");
      await until(
        "the bubble told its side",
        async () =>
          (await app.evaluate(
            "coaching",
            () => document.documentElement.dataset.bubbleSide,
          )) === "above",
      );
      await app.waitForEvent("main", "coaching-presented");
      assert.notEqual(
        (await app.x("xdotool", "getactivewindow")).trim(),
        bubbleId,
      );

      await clickPassesThrough(app, "go-hint", hint);
      await clickPassesThrough(app, "coaching", bubble);
    } finally {
      await app.stop();
    }
  });
}
