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

/** Waits for the process to end; its exit code, or "still running" after 15 s. */
const ended = (app) =>
  Promise.race([
    app.exited,
    new Promise((r) => setTimeout(() => r("still running"), 15000)),
  ]);

const quitShown = (app) =>
  app.evaluate("main", () => {
    const b = document.querySelector("#quitWithoutTray");
    return b !== null && !b.hidden && b.getBoundingClientRect().width > 0;
  });

test("without a tray host the app bar's quit ends the program, and the start-up card says so", async () => {
  const app = await start({});
  try {
    await app.waitForMappedWindow(MAIN);
    await waitFor("the quit button in the app bar", () => quitShown(app));
    // The settings page's start-up card names the way out, and the package as one unbroken run.
    await app.evaluate("main", () =>
      document.querySelector(".header-context > button").click(),
    );
    await waitFor("the settings page", () =>
      app.evaluate("main", () => !!document.querySelector("#settings-tab-3")),
    );
    await app.evaluate("main", () =>
      document.querySelector("#settings-tab-3").click(),
    );
    const card = await waitFor("the start-up card's notice", () =>
      app.evaluate("main", () => {
        const name = document.querySelector(
          "#settingsStartup .settings-package-name",
        );
        if (!name || name.getClientRects().length === 0) return null;
        return {
          hint: document.querySelector("#settingsStartup .settings-hint")
            .textContent,
          lines: name.getClientRects().length,
          quit: !document.querySelector("#quitWithoutTray").hidden,
        };
      }),
    );
    assert.match(card.hint, /لإنهائه اضغط «خروج» أعلى الصفحة أو Ctrl\+Q\.$/);
    assert.equal(card.lines, 1, "the package name stays on one line");
    assert.equal(card.quit, true, "the quit button on the settings page too");
    // The process may end before the click returns.
    app
      .evaluate("main", () =>
        document.querySelector("#quitWithoutTray").click(),
      )
      .catch(() => {});
    assert.equal(await ended(app), 0);
  } finally {
    await app.stop();
  }
});

test("without a tray host Ctrl+Q in the main window ends the program", async () => {
  const app = await start({});
  try {
    await waitFor("the quit button in the app bar", () => quitShown(app));
    const id = await app.waitForMappedWindow(MAIN);
    await app.x("xdotool", "windowactivate", "--sync", String(id));
    // The program may end, and its window go, before xdotool is done with it (BadWindow): what counts
    // is the program's end.
    await app
      .x("xdotool", "key", "--window", String(id), "ctrl+q")
      .catch((error) =>
        console.log(`# xdotool: ${error.message.split("\n")[0]}`),
      );
    assert.equal(await ended(app), 0);
  } finally {
    await app.stop();
  }
});
