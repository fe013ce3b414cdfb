// The Qt shell itself: a kept write survives a quit by signal, and physical pixels follow the scale.
import assert from "node:assert/strict";
import fs from "node:fs";
import { test } from "node:test";

import { start, STORAGE_HOOK_SCRIPT, waitFor } from "./lib/harness.mjs";

test("a write the host has kept just before SIGTERM is there on the next start", async () => {
  const first = await start({
    env: { SALVEK_TEST_PAGE_SCRIPT: STORAGE_HOOK_SCRIPT },
  });
  let dirs;
  try {
    dirs = first.dirs;
    await waitFor("the page's storage", () =>
      first.evaluate("main", () => !!window.__salvekStorage),
    );
    // written as a page writes, through its storage, and told kept as a save is before it is announced
    assert.equal(
      await first.evaluate("main", () => {
        window.__salvekStorage.pageStorage().setItem("salvek.e2eKept", "kept");
        return window.__salvekStorage.writesKept();
      }),
      true,
    );
  } finally {
    assert.equal(await first.stop({ keepDirs: true }), 0);
  }
  const second = await start({ dirs });
  try {
    // every window reads it once the session's first page start has put the keeper's values in place
    await waitFor("the kept value in the pause window", () =>
      second.evaluate(
        "pause",
        () => localStorage.getItem("salvek.e2eKept") === "kept",
      ),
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

// The window's pixels as the X server has them: { width, height, rgb } (a binary PPM read back).
async function windowPixels(app, id, file) {
  await app.x("import", "-window", id, "-depth", "8", `ppm:${file}`);
  const bytes = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(
    bytes.subarray(0, 64).toString("latin1"),
  );
  assert.ok(header, "a binary PPM");
  return {
    width: Number(header[1]),
    height: Number(header[2]),
    rgb: bytes.subarray(header[0].length),
  };
}

// The share of pixels whose colour differs by more than a little in some channel.
function differingShare(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let differing = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    const d = Math.max(
      Math.abs(a.rgb[i] - b.rgb[i]),
      Math.abs(a.rgb[i + 1] - b.rgb[i + 1]),
      Math.abs(a.rgb[i + 2] - b.rgb[i + 2]),
    );
    if (d > 24) differing += 1;
  }
  return differing / (a.width * a.height);
}

test("a window hidden and shown again is painted whole, as before", async () => {
  const app = await start();
  const dir = fs.mkdtempSync("/tmp/salvek-e2e-shots-");
  try {
    const title = "ولسك";
    const id = await app.waitForMappedWindow(title);
    // The day page has settled once its first render has been painted for a while.
    await new Promise((r) => setTimeout(r, 1500));
    const before = await windowPixels(app, id, `${dir}/before.ppm`);
    const colours = new Set();
    for (let i = 0; i < before.rgb.length; i += 3 * 997)
      colours.add(before.rgb.readUIntBE(i, 3));
    assert.ok(colours.size > 8, "the day page is drawn");

    assert.equal(await app.invoke("main", "hide_main"), null);
    await waitUntil(async () => !(await app.isMapped(id)));
    assert.equal(await app.invoke("main", "show_main"), null);
    const shown = await app.waitForMappedWindow(title);
    await new Promise((r) => setTimeout(r, 1000));
    const after = await windowPixels(app, shown, `${dir}/after.ppm`);
    // The clock's digits may have moved on; everything else is as it was.
    assert.ok(differingShare(before, after) < 0.02);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    assert.equal(await app.stop(), 0);
  }
});

async function waitUntil(fn) {
  for (let i = 0; i < 50 && !(await fn()); i++)
    await new Promise((r) => setTimeout(r, 100));
  assert.ok(await fn());
}
