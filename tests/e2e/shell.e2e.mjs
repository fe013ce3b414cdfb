// The Qt shell itself: web storage survives a quit by signal, and physical pixels follow the scale.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";

import { start } from "./lib/harness.mjs";

test("a localStorage write just before SIGTERM is there on the next start", async () => {
  const first = await start();
  let dirs;
  try {
    dirs = first.dirs;
    await first.evaluate("main", () =>
      localStorage.setItem("salvek.e2eKept", "kept"),
    );
  } finally {
    assert.equal(await first.stop({ keepDirs: true }), 0);
  }
  const second = await start({ dirs });
  try {
    assert.equal(
      await second.evaluate("pause", () =>
        localStorage.getItem("salvek.e2eKept"),
      ),
      "kept",
    );
  } finally {
    assert.equal(await second.stop(), 0);
    fs.rmSync(dirs.root, { recursive: true, force: true });
  }
});

test("at scale 1.5 the pages speak physical pixels", async () => {
  const app = await start({ env: { QT_SCALE_FACTOR: "1.5" } });
  try {
    assert.equal(await app.invoke("ring", "plugin:window|scale_factor"), 1.5);
    assert.deepEqual(await app.invoke("ring", "plugin:window|inner_size"), {
      width: 450,
      height: 84,
    });
    await app.invoke("ring", "plugin:window|set_size", {
      width: 600,
      height: 120,
    });
    assert.deepEqual(await app.invoke("ring", "plugin:window|inner_size"), {
      width: 600,
      height: 120,
    });
    await app.recordEvents("ring");
    await app.invoke("ring", "plugin:window|set_position", { x: 300, y: 150 });
    const moved = await app.waitForEvent("ring", "salvek://window-moved");
    assert.deepEqual(moved.at(-1).payload, { x: 300, y: 150 });
    const [monitor] = await app.invoke(
      "ring",
      "plugin:window|available_monitors",
    );
    assert.equal(monitor.scaleFactor, 1.5);
    assert.deepEqual(monitor.size, { width: 1920, height: 1080 });
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test("a shown widget has no taskbar button; main has one", async () => {
  const app = await start();
  const until = async (fn) => {
    for (let i = 0; i < 50; i++) {
      const v = await fn();
      if (v) return v;
      await new Promise((r) => setTimeout(r, 100));
    }
    return fn();
  };
  try {
    await app.invoke("main", "show_strict_widget");
    const strict = await app.waitForMappedWindow("ولسك — العدّاد");
    const state = await until(async () => {
      const s = await app.xprop(strict, "_NET_WM_STATE");
      return /_NET_WM_STATE_SKIP_TASKBAR/.test(s) ? s : null;
    });
    assert.match(String(state), /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(String(state), /_NET_WM_STATE_ABOVE/);
    const main = await app.waitForMappedWindow("ولسك");
    assert.doesNotMatch(await app.xprop(main, "_NET_WM_STATE"), /SKIP_TASKBAR/);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
