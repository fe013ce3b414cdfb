// A desktop without a tray host (stock GNOME): the main window's close minimizes it, so the running
// program stays in the window list; a tray host that comes up later gets the icon, and from then on the
// close hides the window into it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";

import { start, waitFor } from "./lib/harness.mjs";
import { trayIcon } from "./lib/tray.mjs";

const MAIN = "ولسك";

/** The main window as the window manager lists it: listed, minimized (hidden), mapped. */
async function mainListing(app) {
  const [id] = await app.windowIds(MAIN);
  const list = await app
    .x("xprop", "-root", "_NET_CLIENT_LIST")
    .catch(() => "");
  const listed = (list.split("#")[1] ?? "")
    .split(",")
    .map((t) => parseInt(t, 16));
  const state = await app.xprop(id, "_NET_WM_STATE").catch(() => "");
  return {
    id,
    listed: listed.includes(Number(id)),
    minimized: state.includes("_NET_WM_STATE_HIDDEN"),
    mapped: await app.isMapped(id).catch(() => false),
  };
}

test("without a tray host the close minimizes; a tray host that comes later gets the icon and the close", async () => {
  const app = await start({});
  let panel;
  try {
    await app.waitForMappedWindow(MAIN);
    assert.equal(
      (await app.invoke("main", "startup_status", {})).trayHost,
      false,
    );
    const { id } = await mainListing(app);
    await app.x("wmctrl", "-i", "-c", id);
    const away = await waitFor("the main window minimized", async () => {
      const m = await mainListing(app);
      return m.minimized ? m : null;
    });
    assert.equal(away.listed, true, "still in the window list");
    await app.invoke("main", "show_main", {});
    await waitFor(
      "the main window back",
      async () => (await mainListing(app)).mapped,
    );

    panel = spawn("tint2", [], { env: app.env, stdio: "ignore" });
    await waitFor(
      "the icon in the tray that came up later",
      () => trayIcon(app),
      20000,
    );
    assert.equal(
      (await app.invoke("main", "startup_status", {})).trayHost,
      true,
    );
    await app.x("wmctrl", "-i", "-c", id);
    const hidden = await waitFor(
      "the main window hidden into the tray",
      async () => {
        const m = await mainListing(app);
        return !m.mapped && !m.listed ? m : null;
      },
    );
    assert.equal(hidden.minimized, false);
  } finally {
    panel?.kill();
    await app.stop();
  }
});
