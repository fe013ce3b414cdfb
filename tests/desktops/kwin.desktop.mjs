// Plasma's window manager: kwin_wayland with XWayland, KWin's own view read through its scripting.
import { test } from "node:test";

import {
  desktopChecks,
  kwinSession,
  kwinWaylandOnlySession,
  kwinWindows,
  loginStartChecks,
  waylandOnlyChecks,
} from "./lib.mjs";

test("on KWin (Wayland session, XWayland): widgets, bubble and prayer screen", async () => {
  let session;
  await desktopChecks(
    async (context) => (session = await kwinSession(context)),
    (app) => kwinWindows(app, session),
  );
});

test("on KWin: a start at login without a tray host leaves the main window minimized", async () => {
  await loginStartChecks(kwinSession);
});

test("on KWin without XWayland: the program runs on Wayland and says what it cannot do", async () => {
  await waylandOnlyChecks(kwinWaylandOnlySession);
});

test("on KWin with XWayland, the user's QT_QPA_PLATFORM=wayland is honoured", async () => {
  await waylandOnlyChecks(kwinSession, { QT_QPA_PLATFORM: "wayland" });
});
